// Tab<T>: the host's inline growable array of plain values. Indexing outside 0..Count()-1
// throws TabOutOfRangeException, the one place where the host's containers throw.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

class TabOutOfRangeException : public std::out_of_range {
  public:
    TabOutOfRangeException() : std::out_of_range("Tab index out of range") {}
};

// The allocator of Tab's storage: a plain value that growth adds without a value to copy is left
// unwritten (Tab then zeroes the block at once), every other construction is std::allocator's.
template <typename T>
struct TabAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = TabAllocator<U>;
    };
    TabAllocator() = default;
    template <typename U>
    TabAllocator(const TabAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        if constexpr (std::is_trivial_v<U>) {
            ::new (static_cast<void*>(p)) U;
        } else {
            ::new (static_cast<void*>(p)) U();
        }
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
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
    // Grows a table of plain values to count entries, the new ones zero, as a value-initialising
    // resize would (and with its capacity), but the new entries left unwritten by the growth and
    // then cleared as one block: a resize writes a plain value of a few floats one entry at a
    // time, several times slower than a block fill.
    void GrowZeroed(std::size_t count) {
        const std::size_t old = items.size();
        items.resize(count);
        std::memset(static_cast<void*>(items.data() + old), 0, (count - old) * sizeof(T));
    }
    void Check(long long i) const {
        if (i < 0 || i >= static_cast<long long>(items.size())) throw TabOutOfRangeException();
    }
    std::vector<T, TabAllocator<T>> items;
};
