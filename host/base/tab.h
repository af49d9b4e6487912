// Tab<T>: the host's inline growable array of plain values. Indexing outside 0..Count()-1
// throws TabOutOfRangeException, the one place where the host's containers throw.
#pragma once

#include <cstddef>
#include <stdexcept>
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
    void SetCount(int n) { items.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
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
    void Check(long long i) const {
        if (i < 0 || i >= static_cast<long long>(items.size())) throw TabOutOfRangeException();
    }
    std::vector<T> items;
};
