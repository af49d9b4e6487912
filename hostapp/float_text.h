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
    auto pair = [](std::uint32_t p) {
        std::uint16_t two;
        std::memcpy(&two, kPairs + 2 * p, 2);
        return std::uint64_t{two};
    };
    if (v < 100000000u) {
        // The common case, a floor's indices: eight digits with leading zeros made without a
        // loop, in the bytes of one word (first digit lowest, as memory holds them on this
        // little-endian machine), the zeros shifted out, and the word stored whole.
        static_assert(std::endian::native == std::endian::little);
        const auto w = static_cast<std::uint32_t>(v);
        const std::uint32_t high = w / 10000, low = w % 10000;
        const std::uint64_t text = pair(high / 100) | pair(high % 100) << 16 |
                                   pair(low / 100) << 32 | pair(low % 100) << 48;
        const int digits = DecimalDigits(w);
        const std::uint64_t shifted = text >> (8 * (8 - digits));
        std::memcpy(out, &shifted, 8);
        return out + digits;
    }
    // Nine digits or more: the digits above the last eight first, then those eight with their
    // zeros.
    out = WriteDecimal(out, v / 100000000u);
    auto low = static_cast<std::uint32_t>(v % 100000000u);
    for (int i = 7; i >= 0; --i, low /= 10) out[i] = static_cast<char>('0' + low % 10);
    return out + 8;
}

}  // namespace hostapp
