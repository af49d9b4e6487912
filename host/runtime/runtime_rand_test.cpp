/*
 * Checks runtime::rand against pinned outputs and against a separate 64-bit reimplementation. It
 * also checks range coverage, reseeding, per-thread state and a fresh thread's start value.
 */
#include "host/runtime/runtime_rand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

// The generator computed independently, in 64-bit arithmetic reduced by hand.
std::vector<int> ReferenceSequence(unsigned int seed, int count) {
    std::uint64_t s = seed;
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
        // The 64-bit product never overflows, because a 32-bit state times 214013 stays below
        // 2^50; the modulo reproduces the 32-bit wrap.
        s = (s * 214013u + 2531011u) % (std::uint64_t{1} << 32);
        out.push_back(static_cast<int>((s >> 16) & 0x7FFFu));
    }
    return out;
}

std::vector<int> Draw(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(runtime::rand());
    return out;
}

TEST(RuntimeRand, FirstOutputsArePinned) {
    struct Case {
        unsigned int seed;
        std::vector<int> first;
    };
    // Traced for seed 1: 1 * 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41. For seed 0 the
    // state becomes 2531011, giving 38.
    const Case cases[] = {
        {0u, {38, 7719, 21238, 2437, 8855, 11797}},
        {1u, {41, 18467, 6334, 26500, 19169, 15724}},
        {12345u, {7584, 19164, 25795, 22125, 5828, 23405}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        runtime::srand(c.seed);
        EXPECT_EQ(Draw(6), c.first);
    }
}

TEST(RuntimeRand, MatchesIndependentLcgOverLongRuns) {
    // The high seeds make the 32-bit product wrap from the first step on.
    for (unsigned int seed : {0u, 1u, 12345u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        runtime::srand(seed);
        EXPECT_EQ(Draw(5000), ReferenceSequence(seed, 5000));
    }
}

TEST(RuntimeRand, OutputsSpanTheWholeRange) {
    runtime::srand(7);
    bool sawZero = false, sawMax = false;
    // About a million draws; ASSERT stops at the first out-of-range value.
    for (int i = 0; i < 1 << 20; ++i) {
        const int r = runtime::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, runtime::RAND_MAX_VALUE);
        sawZero = sawZero || r == 0;
        sawMax = sawMax || r == runtime::RAND_MAX_VALUE;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawMax);
}

TEST(RuntimeRand, ReseedingRestartsTheSequence) {
    runtime::srand(99);
    const std::vector<int> first = Draw(10);
    Draw(3);
    runtime::srand(99);
    EXPECT_EQ(Draw(10), first);
}

TEST(RuntimeRand, StateIsPerThread) {
    const std::vector<int> expected = ReferenceSequence(12345u, 20);
    runtime::srand(12345u);
    std::vector<int> got = Draw(10);

    // Another thread reseeding and drawing leaves this thread's sequence where it was.
    std::vector<int> other;
    // The other thread's state starts at 1 whatever this thread did, and is then reseeded.
    std::thread t([&other] {
        runtime::srand(1u);
        other = Draw(1000);
    });
    t.join();
    const std::vector<int> rest = Draw(10);
    got.insert(got.end(), rest.begin(), rest.end());
    // The 20 draws on this thread, split around the join, must equal one unbroken sequence from
    // 12345.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(other, ReferenceSequence(1u, 1000));
}

TEST(RuntimeRand, UnseededThreadStartsLikeSeedOne) {
    // This thread's seed must not leak into a fresh thread.
    runtime::srand(555u);
    std::vector<int> fresh;
    std::thread t([&fresh] { fresh = Draw(5); });
    t.join();
    EXPECT_EQ(fresh, ReferenceSequence(1u, 5));
}

}  // namespace
