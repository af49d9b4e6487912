// The platform runtime's random generator, as the plug-ins call it.
//
// A linear congruential generator: the state steps as s = s * 214013 + 2531011 (mod 2^32) and
// each draw returns (s >> 16) & 0x7FFF, a whole number from 0 to 32767. The state is kept per
// thread and starts at 1, so a thread that never seeds gets the same sequence as srand(1).
// It lives in its own namespace so that it never mixes with the C library's rand.
#pragma once

#include <cstdint>

namespace runtime {

constexpr int RAND_MAX_VALUE = 0x7FFF;

namespace detail {
// This thread's state. Initial-exec: the library is loaded with the program, and the state is
// read on every draw, which the general model would route through a lookup call. constinit:
// its start value is a constant, so a draw reads it straight, with no check for a
// thread-start initialiser to run first.
extern thread_local constinit std::uint32_t randState __attribute__((tls_model("initial-exec")));
}  // namespace detail

// Restarts this thread's sequence from the seed.
void srand(unsigned int seed);
// Steps this thread's state and returns the next output, 0..32767. Inline: a floor draws about
// ten values per board.
inline int rand() {
    const std::uint32_t next = detail::randState * 214013u + 2531011u;
    detail::randState = next;
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

}  // namespace runtime
