// An independent copy of the runtime generator's sequence, for tests that recompute what the
// map draws.
#pragma once

#include <cstdint>

namespace tombola::testing {

class Lcg {
  public:
    explicit Lcg(std::uint32_t seed) : state(seed) {}
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }

  private:
    std::uint32_t state;
};

}  // namespace tombola::testing
