// BitArray: the host's resizable set of bits, passed by value.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class BitArray {
  public:
    BitArray() = default;
    explicit BitArray(int n) { SetSize(n); }

    int GetSize() const { return size; }
    // Resizes to n bits; with keep the first bits stay, otherwise all bits are clear. Added bits
    // are clear.
    void SetSize(int n, int keep = 0);
    void Set(int i) { words[Word(i)] |= Mask(i); }
    void Clear(int i) { words[Word(i)] &= ~Mask(i); }
    void Set(int i, int b) { b ? Set(i) : Clear(i); }
    bool operator[](int i) const { return (words[Word(i)] & Mask(i)) != 0; }
    void SetAll();
    void ClearAll();
    bool IsEmpty() const;
    int NumberSet() const;
    bool operator==(const BitArray& b) const { return size == b.size && words == b.words; }

    // Internal to the mesh operations: calls visit(i) for every set bit i below end (and below
    // the size), in increasing order, at one test per 64 bits where none is set.
    template <class Visit>
    void ForEachSet(int end, Visit&& visit) const {
        const int last = std::min(end, size);
        if (last <= 0) return;
        const std::size_t lastWord = Word(last - 1);
        for (std::size_t w = 0; w <= lastWord; ++w) {
            std::uint64_t bits = words[w];
            // The last word's bits at and past end are not visited.
            if (w == lastWord && (static_cast<unsigned>(last) & 63u) != 0) {
                bits &= (std::uint64_t{1} << (static_cast<unsigned>(last) & 63u)) - 1u;
            }
            while (bits != 0) {
                visit(static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
                bits &= bits - 1u;
            }
        }
    }

    // Internal to the mesh operations: calls visit(first, count) for every maximal run of
    // consecutive set bits below end (and below the size), in increasing order. A word whose
    // bits are all set or all clear costs one test.
    template <class Visit>
    void ForEachRun(int end, Visit&& visit) const {
        const int last = std::min(end, size);
        if (last <= 0) return;
        const std::size_t lastWord = Word(last - 1);
        int open = -1;  // the first bit of the run not yet visited, -1 for none
        for (std::size_t w = 0; w <= lastWord; ++w) {
            std::uint64_t bits = words[w];
            if (w == lastWord && (static_cast<unsigned>(last) & 63u) != 0) {
                bits &= (std::uint64_t{1} << (static_cast<unsigned>(last) & 63u)) - 1u;
            }
            const int base = static_cast<int>(w * 64);
            if (bits == ~std::uint64_t{0}) {
                if (open < 0) open = base;
                continue;
            }
            // Bits below pos are done; pos stays below 64 wherever it is used as a shift.
            unsigned pos = 0;
            for (;;) {
                if (open >= 0) {
                    const std::uint64_t clear = ~bits >> pos;
                    if (clear == 0) break;  // the run goes on into the next word
                    pos += static_cast<unsigned>(std::countr_zero(clear));
                    visit(open, base + static_cast<int>(pos) - open);
                    open = -1;
                }
                const std::uint64_t set = bits >> pos;
                if (set == 0) break;
                pos += static_cast<unsigned>(std::countr_zero(set));
                open = base + static_cast<int>(pos);
            }
        }
        if (open >= 0) visit(open, last - open);
    }

  private:
    static std::size_t Word(int i) { return static_cast<std::size_t>(i) >> 6; }
    static std::uint64_t Mask(int i) {
        return std::uint64_t{1} << (static_cast<unsigned>(i) & 63u);
    }
    void ClearTail();

    int size = 0;
    std::vector<std::uint64_t> words;
};
