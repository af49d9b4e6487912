// Text conversions of WStr.
#include "host/base/wstr.h"

WStr WStr::FromACP(const char* s, std::size_t length) {
    // Bytes 0x80 to 0x9F of the Western code page hold punctuation and a few letters; unused
    // positions map to the same code points, as the platform's converter does. The rest of
    // the code page is Latin-1.
    static const wchar_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::wstring out;
    out.reserve(length);
    for (std::size_t i = 0; s && i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        out += c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : static_cast<wchar_t>(c);
    }
    return WStr(std::move(out));
}
