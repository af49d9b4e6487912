// Decimal text for the OBJ writer: floats in the shortest form that reads back to the same bits
// (exactly the characters std::to_chars gives), and unsigned integers. Both are written
// straight into a buffer with room to spare, as they run once or more per number of a file of
// gigabytes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hostapp {

// The text of every float this writes is what std::to_chars(float) gives; recently seen values
// come from a small table instead. A floor repeats its coordinates a great deal (the boards of
// a row share their sides' coordinates, the tops share their heights), and a table look-up
// costs a few instructions where finding the shortest digits costs hundreds. One per thread.
class ShortestFloatText {
  public:
    // The longest text of a float: a sign, nine digits, the point and "e-38".
    static constexpr std::size_t kMaxChars = 15;
    // Room that Write needs at out: it copies a fixed 16 bytes and then steps back.
    static constexpr std::size_t kRoom = 16;

    ShortestFloatText();
    // Writes v's text at out, which has kRoom bytes of room, and returns the end of the text.
    char* Write(char* out, float v) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
        // Fibonacci hashing: the high bits of the product mix every bit of the float's.
        Entry& e = entries[(bits * 2654435769u) >> (32 - kIndexBits)];
        if (e.bits != bits) Remember(e, v);
        std::memcpy(out, e.text, kRoom);
        return out + e.size;
    }

  private:
    struct Entry {
        std::uint32_t bits;
        std::uint8_t size;
        char text[kRoom];
    };
    // Puts v and its text into e.
    static void Remember(Entry& e, float v);

    static constexpr int kIndexBits = 12;
    std::array<Entry, std::size_t{1} << kIndexBits> entries;
};

// The number of decimal digits of v.
inline int DecimalDigits(std::uint32_t v) {
    static constexpr std::uint32_t kPowersOf10[] = {
        1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    // 1233 / 4096 is just above log10(2): t is the digits of v or one more.
    // Zero counts as one (powers of ten are even, so v | 1 has v's digits).
    v |= 1u;
    const int t = (std::bit_width(v) * 1233) >> 12;
    return t - (v < kPowersOf10[t] ? 1 : 0) + 1;
}

// Writes v in decimal at out, which has 20 bytes of room, and returns the end of the text.
inline char* WriteDecimal(char* out, std::uint64_t v) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    if (v > 0xFFFFFFFFu) {
        // Beyond 32 bits (a face's last index plus one at most): the digits above the last
        // nine first, then those nine with their zeros.
        out = WriteDecimal(out, v / 1000000000u);
        auto low = static_cast<std::uint32_t>(v % 1000000000u);
        for (int i = 8; i >= 0; --i, low /= 10) out[i] = static_cast<char>('0' + low % 10);
        return out + 9;
    }
    auto w = static_cast<std::uint32_t>(v);
    char* const end = out + DecimalDigits(w);
    // Two digits at a time from the back.
    char* p = end;
    while (w >= 100) {
        const std::uint32_t pair = (w % 100) * 2;
        w /= 100;
        p -= 2;
        p[0] = kPairs[pair];
        p[1] = kPairs[pair + 1];
    }
    if (w >= 10) {
        p[-2] = kPairs[w * 2];
        p[-1] = kPairs[w * 2 + 1];
    } else {
        p[-1] = static_cast<char>('0' + w);
    }
    return end;
}

}  // namespace hostapp
