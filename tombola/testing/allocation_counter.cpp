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

void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
