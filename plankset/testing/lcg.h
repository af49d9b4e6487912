// An independent copy of the runtime generator's sequence, for tests that recompute what the
// modifier draws.
#pragma once

#include <cstdint>

namespace plankset::testing {

class Lcg {
  public:
    explicit Lcg(std::uint32_t seed) : state(seed) {}
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
    float Uniform() { return static_cast<float>(Next()) / 32767.0f; }
    // Skips n outputs.
    void Skip(int n) {
        for (int k = 0; k < n; ++k) Next();
    }

  private:
    std::uint32_t state;
};

// The output that follows the first draws outputs of the sequence seeded with seed: what the
// runtime generator gives next after a step that took exactly that many draws.
inline int NextOutputAfter(std::uint32_t seed, int draws) {
    Lcg g(seed);
    g.Skip(draws);
    return g.Next();
}

// The first seed from start on whose first output is value.
inline std::uint32_t SeedWithFirstOutput(int value, std::uint32_t start = 0) {
    for (std::uint32_t s = start;; ++s) {
        Lcg g(s);
        if (g.Next() == value) return s;
    }
}

}  // namespace plankset::testing
