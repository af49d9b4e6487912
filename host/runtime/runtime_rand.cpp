#include "host/runtime/runtime_rand.h"

#include <cstdint>

namespace runtime {
namespace {
thread_local std::uint32_t randState = 1;
}

void srand(unsigned int seed) { randState = seed; }

int rand() {
    randState = randState * 214013u + 2531011u;
    return static_cast<int>((randState >> 16) & 0x7FFFu);
}

}  // namespace runtime
