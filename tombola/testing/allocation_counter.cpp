// The replacement lives in a file of its own: seen together with its callers, the compiler
// would pair the malloc of one with the free of the other and complain.
#include "tombola/testing/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
long allocations = 0;
}

namespace tombola::testing {
long AllocationCount() { return allocations; }
}  // namespace tombola::testing

namespace {
void* Allocate(std::size_t n) noexcept {
    ++allocations;
    return std::malloc(n ? n : 1);
}
void* AllocateOrThrow(std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Every form, so that no allocation takes another route (and no block is freed by a form that
// did not make it).
void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
