#include "host/runtime/runtime_rand.h"

#include <cstdint>

namespace runtime {
namespace {
// Initial-exec: the library is loaded with the program, and the state is read on every draw,
// which the general model would route through a lookup call.
thread_local std::uint32_t randState __attribute__((tls_model("initial-exec"))) = 1;
}  // namespace

void srand(unsigned int seed) { randState = seed; }

int rand() {
    randState = randState * 214013u + 2531011u;
    return static_cast<int>((randState >> 16) & 0x7FFFu);
}

}  // namespace runtime
