// Decimal text for the OBJ writer: floats in the shortest form that reads back to the same bits
// (exactly the characters std::to_chars gives), and unsigned integers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hostapp {

// The text of every float this writes is what std::to_chars(float) gives; recently seen values
// come from a small table instead. A floor repeats its coordinates a great deal (the boards of
// a row share their sides' coordinates, the tops share their heights), and a table look-up
// costs a few instructions where finding the shortest digits costs hundreds. One per thread.
class ShortestFloatText {
  public:
    // The longest text of a finite float: a sign, nine digits, the point and "e-38".
    static constexpr std::size_t kMaxChars = 15;
    // Room that Write needs at out: it copies a fixed 16 bytes and then steps back.
    static constexpr std::size_t kRoom = 16;

    ShortestFloatText();
    // Writes v's text at out, which has kRoom bytes of room, and returns the end of the text.
    char* Write(char* out, float v);

  private:
    struct Entry {
        std::uint32_t bits;
        std::uint8_t size;
        char text[kRoom];
    };
    static constexpr int kIndexBits = 12;
    std::array<Entry, std::size_t{1} << kIndexBits> entries;
};

// Writes v in decimal at out, which has 20 bytes of room, and returns the end of the text.
char* WriteDecimal(char* out, std::uint64_t v);

}  // namespace hostapp
