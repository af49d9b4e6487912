/*
 * Converts text between UTF-8 and either UTF-32 or UTF-16. Every UTF-8 path goes through one
 * decoder and one encoder, while surrogate pairs are joined or split inline. Each converter
 * handles one character at a time and stops at the first one that fails. It writes both pointers
 * back at that character, so a caller can see how far it got and resume after making room or
 * adding input. Under strictConversion surrogate values are rejected; under lenientConversion they
 * pass as ordinary three-byte UTF-8.
 */
#include "host/unicode/ConvertUTF.h"

namespace {

constexpr UTF32 kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(UTF32 c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes one UTF-8 sequence at s (s < end); advances s past it on success.
ConversionResult DecodeUtf8(const UTF8*& s, const UTF8* end, ConversionFlags flags, UTF32& out) {
    const UTF8 lead = *s;
    int extra = 0;
    UTF32 c = 0;
    UTF32 least = 0;  // the smallest value the sequence length may encode (no overlong forms)
    // The lead byte fixes the length: with 0xE2, (0xE2 & 0xF0) == 0xE0 gives two continuation
    // bytes and the starting bits 0x2.
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07u, least = 0x10000;
    } else {
        return sourceIllegal;  // a continuation byte or 0xF8..0xFF cannot start a character
    }
    // Fewer than extra + 1 bytes remain; s is not advanced, so the caller is left at the
    // sequence's lead byte.
    if (end - s <= extra) return sourceExhausted;
    for (int k = 1; k <= extra; ++k) {
        const UTF8 b = s[k];
        if ((b & 0xC0) != 0x80) return sourceIllegal;
        c = (c << 6) | (b & 0x3Fu);
    }
    // C0 80 decodes to 0, below least, so overlong forms fail; F4 90 80 80 decodes to 0x110000,
    // past kMaxCodePoint.
    if (c < least || c > kMaxCodePoint) return sourceIllegal;
    if (IsSurrogate(c) && flags == strictConversion) return sourceIllegal;
    s += extra + 1;
    out = c;
    return conversionOK;
}

// Encodes c as UTF-8 at t (room up to end); advances t on success.
ConversionResult EncodeUtf8(UTF32 c, UTF8*& t, UTF8* end, ConversionFlags flags) {
    if (c > kMaxCodePoint || (IsSurrogate(c) && flags == strictConversion)) return sourceIllegal;
    const int n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    // Room is checked before anything is written, so a full target never gets a partial sequence.
    if (end - t < n) return targetExhausted;
    switch (n) {
        case 1:
            t[0] = static_cast<UTF8>(c);
            break;
        case 2:
            // For example 0xE9 becomes C3 A9.
            t[0] = static_cast<UTF8>(0xC0 | (c >> 6));
            t[1] = static_cast<UTF8>(0x80 | (c & 0x3F));
            break;
        case 3:
            t[0] = static_cast<UTF8>(0xE0 | (c >> 12));
            t[1] = static_cast<UTF8>(0x80 | ((c >> 6) & 0x3F));
            t[2] = static_cast<UTF8>(0x80 | (c & 0x3F));
            break;
        default:
            t[0] = static_cast<UTF8>(0xF0 | (c >> 18));
            t[1] = static_cast<UTF8>(0x80 | ((c >> 12) & 0x3F));
            t[2] = static_cast<UTF8>(0x80 | ((c >> 6) & 0x3F));
            t[3] = static_cast<UTF8>(0x80 | (c & 0x3F));
            break;
    }
    t += n;
    return conversionOK;
}

}  // namespace

ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags) {
    const UTF8* s = *sourceStart;
    UTF32* t = *targetStart;
    ConversionResult result = conversionOK;
    while (s < sourceEnd) {
        // A full target is found before decoding, so s stays at the first character not converted.
        if (t >= targetEnd) {
            result = targetExhausted;
            break;
        }
        UTF32 c = 0;
        result = DecodeUtf8(s, sourceEnd, flags, c);
        if (result != conversionOK) break;
        *t++ = c;
    }
    *sourceStart = s;
    *targetStart = t;
    return result;
}

ConversionResult ConvertUTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags) {
    const UTF32* s = *sourceStart;
    UTF8* t = *targetStart;
    ConversionResult result = conversionOK;
    while (s < sourceEnd) {
        result = EncodeUtf8(*s, t, targetEnd, flags);
        if (result != conversionOK) break;
        ++s;
    }
    *sourceStart = s;
    *targetStart = t;
    return result;
}

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags) {
    const UTF8* s = *sourceStart;
    UTF16* t = *targetStart;
    ConversionResult result = conversionOK;
    while (s < sourceEnd) {
        const UTF8* at = s;
        UTF32 c = 0;
        result = DecodeUtf8(s, sourceEnd, flags, c);
        if (result != conversionOK) break;
        const int units = c >= 0x10000 ? 2 : 1;
        if (targetEnd - t < units) {
            // The decoded character is given back, so a retry after making room decodes it again.
            s = at;
            result = targetExhausted;
            break;
        }
        if (units == 2) {
            // For 0x1F600, c becomes 0xF600, giving the units 0xD83D and 0xDE00.
            c -= 0x10000;
            *t++ = static_cast<UTF16>(0xD800 + (c >> 10));
            *t++ = static_cast<UTF16>(0xDC00 + (c & 0x3FF));
        } else {
            *t++ = static_cast<UTF16>(c);
        }
    }
    *sourceStart = s;
    *targetStart = t;
    return result;
}

ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags) {
    const UTF16* s = *sourceStart;
    UTF8* t = *targetStart;
    ConversionResult result = conversionOK;
    while (s < sourceEnd) {
        UTF32 c = *s;
        int units = 1;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (sourceEnd - s < 2) {
                result = sourceExhausted;
                break;
            }
            const UTF32 low = s[1];
            // A high surrogate not followed by a low one goes on alone to EncodeUtf8, as does a
            // lone low surrogate: strict mode fails there with sourceIllegal, and lenient mode
            // writes three bytes.
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                units = 2;
            }
        }
        result = EncodeUtf8(c, t, targetEnd, flags);
        if (result != conversionOK) break;
        s += units;
    }
    *sourceStart = s;
    *targetStart = t;
    return result;
}
