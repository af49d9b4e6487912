#include "hostapp/float_text.h"

#include <bit>
#include <charconv>
#include <cstring>

namespace hostapp {

ShortestFloatText::ShortestFloatText() {
    // Every slot starts as +0, whose text is "0": the table is valid from the first look-up.
    for (Entry& e : entries) {
        e.bits = 0;
        e.size = 1;
        std::memset(e.text, 0, sizeof e.text);
        e.text[0] = '0';
    }
}

char* ShortestFloatText::Write(char* out, float v) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    // Fibonacci hashing: the high bits of the product mix every bit of the float's.
    Entry& e = entries[(bits * 2654435769u) >> (32 - kIndexBits)];
    if (e.bits != bits) {
        char text[32];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
        (void)ec;  // 32 characters always hold a float
        // At most kMaxChars for every float (checked over all 2^32 bit patterns), NaN and
        // infinity included.
        const auto size = static_cast<std::size_t>(end - text);
        e.bits = bits;
        e.size = static_cast<std::uint8_t>(size);
        std::memcpy(e.text, text, size);
    }
    std::memcpy(out, e.text, kRoom);
    return out + e.size;
}

char* WriteDecimal(char* out, std::uint64_t v) {
    // Two digits at a time from a table, written backwards into a scratch then copied.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char text[20];
    char* p = text + sizeof text;
    while (v >= 100) {
        const std::size_t pair = static_cast<std::size_t>(v % 100) * 2;
        v /= 100;
        p -= 2;
        p[0] = kPairs[pair];
        p[1] = kPairs[pair + 1];
    }
    if (v >= 10) {
        p -= 2;
        p[0] = kPairs[v * 2];
        p[1] = kPairs[v * 2 + 1];
    } else {
        *--p = static_cast<char>('0' + v);
    }
    const auto size = static_cast<std::size_t>(text + sizeof text - p);
    std::memcpy(out, p, size);
    return out + size;
}

}  // namespace hostapp
