// BitArray: the host's resizable set of bits, passed by value.
#pragma once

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

  private:
    static std::size_t Word(int i) { return static_cast<std::size_t>(i) >> 6; }
    static std::uint64_t Mask(int i) {
        return std::uint64_t{1} << (static_cast<unsigned>(i) & 63u);
    }
    void ClearTail();

    int size = 0;
    std::vector<std::uint64_t> words;
};
