#include "hostapp/float_text.h"

#include <charconv>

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

void ShortestFloatText::Remember(Entry& e, float v) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    (void)ec;  // 32 characters always hold a float
    // At most kMaxChars for every float (checked over all 2^32 bit patterns), NaN and infinity
    // included.
    const auto size = static_cast<std::size_t>(end - text);
    e.bits = std::bit_cast<std::uint32_t>(v);
    e.size = static_cast<std::uint8_t>(size);
    std::memcpy(e.text, text, size);
}

}  // namespace hostapp
