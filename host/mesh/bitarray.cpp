#include "host/mesh/bitarray.h"

#include <algorithm>
#include <cstdint>

void BitArray::SetSize(int n, int keep) {
    if (n < 0) n = 0;
    const std::size_t wordCount = (static_cast<std::size_t>(n) + 63u) / 64u;
    if (keep) {
        words.resize(wordCount, 0);
    } else {
        words.assign(wordCount, 0);
    }
    size = n;
    // A shrink with keep leaves bits past the new size in the last word.
    ClearTail();
}

void BitArray::SetAll() {
    std::fill(words.begin(), words.end(), ~std::uint64_t{0});
    ClearTail();
}

void BitArray::ClearAll() { std::fill(words.begin(), words.end(), std::uint64_t{0}); }

bool BitArray::IsEmpty() const {
    return std::all_of(words.begin(), words.end(), [](std::uint64_t w) { return w == 0; });
}

namespace {

// The set bits of a word, counted a few bits at a time in registers: the build targets
// processors without a count instruction, where std::popcount calls a library routine.
unsigned CountBits(std::uint64_t w) {
    w = w - ((w >> 1) & 0x5555555555555555u);
    w = (w & 0x3333333333333333u) + ((w >> 2) & 0x3333333333333333u);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<unsigned>((w * 0x0101010101010101u) >> 56);
}

}  // namespace

int BitArray::NumberSet() const {
    int count = 0;
    for (std::uint64_t w : words) count += static_cast<int>(CountBits(w));
    return count;
}

// Bits past size stay clear, so whole-word operations (count, compare, empty test) never see
// them.
void BitArray::ClearTail() {
    const unsigned used = static_cast<unsigned>(size) & 63u;
    if (used != 0 && !words.empty()) words.back() &= (std::uint64_t{1} << used) - 1u;
}
