/*
 * Converts between UTF-8 byte strings and wide strings, one wchar_t per code point. Widen decodes
 * each lead byte and its continuation bytes, emitting U+FFFD for any byte it cannot decode. Narrow
 * first replaces surrogates and values above U+10FFFF with U+FFFD, then encodes each wide
 * character in one to four bytes.
 */
#include "hostapp/wide_text.h"

namespace hostapp {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }
}  // namespace

std::wstring Widen(std::string_view text) {
    std::wstring out;
    // Each emitted character consumes at least one input byte, so the output never needs more
    // characters than the input has bytes.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes the lead byte announces, and its payload bits.
        std::size_t extra = 0;
        char32_t cp = lead;
        if (lead >= 0xF0u && lead < 0xF8u) {
            extra = 3;
            cp = lead & 0x07u;
        } else if (lead >= 0xE0u && lead < 0xF0u) {
            extra = 2;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xC0u && lead < 0xE0u) {
            extra = 1;
            cp = lead & 0x1Fu;
        } else if (lead >= 0x80u) {
            // A stray continuation byte or an invalid lead byte.
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        // The last continuation byte, at i + extra, must lie inside the text: for "a\xC3", i = 1
        // and extra = 1 against a size of 2 fails.
        bool ok = i + extra < text.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = IsContinuation(next);
            // A byte that fails the continuation test is folded in too, but the loop then stops
            // and cp is discarded.
            cp = (cp << 6) | (next & 0x3Fu);
        }
        if (!ok) {
            out.push_back(static_cast<wchar_t>(kReplacement));
            // Only the lead byte is consumed, so the bytes after it are decoded afresh:
            // "\xE2\x82z" gives U+FFFD for E2 (cut off by z), U+FFFD for the stray 82, then z.
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += extra + 1;
    }
    return out;
}

std::string Narrow(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        auto cp = static_cast<char32_t>(w);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        // The byte count follows the value's size: U+00E9 is below 0x800, so it takes two bytes,
        // 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace hostapp
