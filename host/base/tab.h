// Tab<T>: the host's inline growable array of plain values. Indexing outside 0..Count()-1
// throws TabOutOfRangeException, the one place where the host's containers throw.
#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <vector>

class TabOutOfRangeException : public std::out_of_range {
  public:
    TabOutOfRangeException() : std::out_of_range("Tab index out of range") {}
};

template <typename T>
class Tab {
  public:
    int Count() const { return static_cast<int>(items.size()); }
    // Resizes to n entries; new entries are value-initialised (zero for plain values).
    void SetCount(int n) {
        const std::size_t count = n < 0 ? 0 : static_cast<std::size_t>(n);
        if constexpr (std::is_trivial_v<T>) {
            if (count > items.size()) {
                GrowZeroed(count);
                return;
            }
        }
        items.resize(count);
    }
    void ZeroCount() { items.clear(); }
    void Resize(int n) { items.reserve(n < 0 ? 0 : static_cast<std::size_t>(n)); }
    // Appends num entries copied from p; returns the index of the first.
    int Append(int num, const T* p) {
        int first = Count();
        items.insert(items.end(), p, p + num);
        return first;
    }
    int Append(const T& v) {
        items.push_back(v);
        return Count() - 1;
    }
    void Delete(int start, int num) {
        Check(start);
        items.erase(items.begin() + start, items.begin() + start + num);
    }
    T& operator[](int i) {
        Check(i);
        return items[static_cast<std::size_t>(i)];
    }
    const T& operator[](int i) const {
        Check(i);
        return items[static_cast<std::size_t>(i)];
    }
    T* Addr(int i) { return &(*this)[i]; }
    T* data() { return items.data(); }
    const T* data() const { return items.data(); }

  private:
    // Grows a table of plain values to count entries, the new ones zero, as resize would (and
    // with its capacity), but copied from a block of zeros: resize writes a plain value of a
    // few floats one entry at a time, several times slower than a block copy.
    void GrowZeroed(std::size_t count) {
        static constexpr std::size_t kChunk = 256;
        static const T zeros[kChunk]{};
        if (count > items.capacity()) items.reserve(std::max(count, 2 * items.size()));
        while (items.size() < count) {
            const std::size_t add = std::min(kChunk, count - items.size());
            items.insert(items.end(), zeros, zeros + add);
        }
    }
    void Check(long long i) const {
        if (i < 0 || i >= static_cast<long long>(items.size())) throw TabOutOfRangeException();
    }
    std::vector<T> items;
};
