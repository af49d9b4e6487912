#include "hostapp/wide_text.h"

#include <gtest/gtest.h>

namespace hostapp {
namespace {

TEST(WideText, RoundTripsEveryEncodedLength) {
    // One, two, three and four bytes per character.
    const std::string utf8 = "Length \xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E";
    const std::wstring wide = L"Length \u00E9 \u20AC \U0001D11E";
    EXPECT_EQ(Widen(utf8), wide);
    EXPECT_EQ(Narrow(wide), utf8);
}

TEST(WideText, InvalidInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::wstring wide;
    };
    const Case cases[] = {
        {"a\x80z", L"a\uFFFDz"},          // a stray continuation byte
        {"a\xC3", L"a\uFFFD"},            // a sequence cut off by the end
        {"\xE2\x82z", L"\uFFFD\uFFFDz"},  // a sequence cut off by a plain character
        {"\xFF", L"\uFFFD"},              // no lead byte at all
    };
    for (const Case& c : cases) EXPECT_EQ(Widen(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(Narrow(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace hostapp
