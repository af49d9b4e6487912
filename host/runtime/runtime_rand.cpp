/*
 * Defines the per-thread state, starting at 1, and srand, which overwrites it directly.
 */
#include "host/runtime/runtime_rand.h"

namespace runtime {

namespace detail {
thread_local constinit std::uint32_t randState __attribute__((tls_model("initial-exec"))) = 1;
}  // namespace detail

void srand(unsigned int seed) { detail::randState = seed; }

}  // namespace runtime
