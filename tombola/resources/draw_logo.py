#!/usr/bin/env python3
"""Draws logo.bmp, the texture map's logo: a row of coloured balls, drawn at random from a
drum, over a wooden strip. An 8-bit palette bitmap of 320 x 58 pixels, the size of the logo's
place in the rollout. Run it from this folder to redraw the picture."""
import random
import struct

WIDTH, HEIGHT = 320, 58
PALETTE = [
    (238, 232, 220),  # 0 background
    (180, 130, 80),   # 1 wood light
    (150, 100, 60),   # 2 wood dark
    (40, 40, 40),     # 3 outline
    (220, 60, 50),    # 4 red
    (240, 180, 40),   # 5 yellow
    (60, 140, 210),   # 6 blue
    (70, 170, 90),    # 7 green
    (150, 80, 170),   # 8 purple
    (255, 255, 255),  # 9 highlight
]


def draw():
    rng = random.Random(2024)
    pixels = [[0] * WIDTH for _ in range(HEIGHT)]
    # A wooden strip along the bottom: planks with grain.
    for y in range(40, HEIGHT):
        for x in range(WIDTH):
            plank = (x + (y // 6) * 37) // 64
            grain = (x * 3 + y * 7 + plank * 11) % 17 < 3
            pixels[y][x] = 2 if grain or x % 64 == 0 else 1
    # Balls resting on the strip.
    x = 14
    while x < WIDTH - 20:
        r = rng.randint(9, 14)
        cx, cy = x + r, 40 - r
        colour = rng.choice([4, 5, 6, 7, 8])
        for y in range(cy - r - 1, cy + r + 2):
            for xx in range(cx - r - 1, cx + r + 2):
                if not (0 <= y < HEIGHT and 0 <= xx < WIDTH):
                    continue
                d2 = (xx - cx) ** 2 + (y - cy) ** 2
                if d2 <= (r - 1) ** 2:
                    hx, hy = cx - r // 3, cy - r // 3
                    pixels[y][xx] = 9 if (xx - hx) ** 2 + (y - hy) ** 2 <= (r // 4) ** 2 else colour
                elif d2 <= r * r:
                    pixels[y][xx] = 3
        x += 2 * r + rng.randint(4, 12)
    return pixels


def write_bmp(path, pixels):
    row_size = (WIDTH + 3) // 4 * 4
    data = b"".join(bytes(pixels[y]) + b"\0" * (row_size - WIDTH) for y in range(HEIGHT - 1, -1, -1))
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(data), 2835, 2835,
                       len(PALETTE), 0)
    header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


if __name__ == "__main__":
    write_bmp("logo.bmp", draw())
