// Conversion between the Unicode encoding forms, under the names the INI library's generic
// wide-character converter calls (it includes this header by this name). Each function
// converts from *sourceStart up to sourceEnd into *targetStart up to targetEnd and advances both
// pointers past what it converted.
#pragma once

using UTF32 = unsigned int;
using UTF16 = unsigned short;
using UTF8 = unsigned char;

enum ConversionResult {
    conversionOK,     // all of the source was converted
    sourceExhausted,  // the source ends inside a sequence
    targetExhausted,  // the target has no room for the next character
    sourceIllegal,    // a sequence or value that is no character
};

// Strict: surrogate values are illegal in UTF-32 and UTF-8. Lenient: they pass through.
enum ConversionFlags { strictConversion = 0, lenientConversion };

ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags);
