#include "host/mesh/bitarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// Sizes on both sides of the 64-bit word boundaries.
constexpr int kSizes[] = {1, 63, 64, 65, 127, 128, 130};

TEST(BitArray, NewArrayIsEmpty) {
    BitArray empty;
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.NumberSet(), 0);
    BitArray sized(70);
    EXPECT_EQ(sized.GetSize(), 70);
    EXPECT_TRUE(sized.IsEmpty());
}

TEST(BitArray, SingleBits) {
    BitArray b(130);
    b.Set(0);
    b.Set(64);
    b.Set(129);
    b.Set(5, 1);
    b.Set(64, 0);
    EXPECT_TRUE(b[0]);
    EXPECT_TRUE(b[5]);
    EXPECT_FALSE(b[64]);
    EXPECT_TRUE(b[129]);
    EXPECT_FALSE(b[128]);
    EXPECT_EQ(b.NumberSet(), 3);
    b.Clear(0);
    EXPECT_FALSE(b[0]);
    EXPECT_EQ(b.NumberSet(), 2);
    EXPECT_FALSE(b.IsEmpty());
    b.ClearAll();
    EXPECT_TRUE(b.IsEmpty());
}

TEST(BitArray, SetAllCountsOnlyBitsInsideTheSize) {
    for (int n : kSizes) {
        SCOPED_TRACE(n);
        BitArray all(n);
        all.SetAll();
        EXPECT_EQ(all.NumberSet(), n);
        BitArray oneByOne(n);
        for (int i = 0; i < n; ++i) oneByOne.Set(i);
        EXPECT_EQ(all, oneByOne);
    }
}

TEST(BitArray, GrowingWithKeepKeepsBitsAndClearsNewOnes) {
    for (int n : kSizes) {
        SCOPED_TRACE(n);
        BitArray b(n);
        b.SetAll();
        b.SetSize(n + 70, 1);
        EXPECT_EQ(b.GetSize(), n + 70);
        EXPECT_EQ(b.NumberSet(), n);
        for (int i = 0; i < n + 70; ++i) ASSERT_EQ(b[i], i < n) << i;
    }
}

TEST(BitArray, ShrinkingWithKeepForgetsTheCutBits) {
    // Bits past the new size must not come back when the array grows again.
    for (int n : kSizes) {
        SCOPED_TRACE(n);
        BitArray b(200);
        b.SetAll();
        b.SetSize(n, 1);
        EXPECT_EQ(b.NumberSet(), n);
        b.SetSize(200, 1);
        EXPECT_EQ(b.NumberSet(), n);
        for (int i = n; i < 200; ++i) ASSERT_FALSE(b[i]) << i;
    }
}

TEST(BitArray, ResizingWithoutKeepClearsEverything) {
    BitArray b(100);
    b.SetAll();
    b.SetSize(100);
    EXPECT_TRUE(b.IsEmpty());
    b.SetAll();
    b.SetSize(30);
    EXPECT_TRUE(b.IsEmpty());
    b.SetSize(-4);
    EXPECT_EQ(b.GetSize(), 0);
}

TEST(BitArray, CopiesAreIndependent) {
    BitArray a(10);
    a.Set(3);
    BitArray b = a;
    b.Set(4);
    EXPECT_FALSE(a[4]);
    EXPECT_TRUE(b[3]);
    EXPECT_FALSE(a == b);
    b.Clear(4);
    EXPECT_TRUE(a == b);
    // Same bits at a different size are a different array.
    BitArray c(11);
    c.Set(3);
    EXPECT_FALSE(a == c);
}

}  // namespace

// ForEachSet visits exactly the set bits below its end, in order, across word edges.
TEST(BitArray, ForEachSetVisitsTheSetBitsBelowTheEnd) {
    BitArray bits(200);
    const std::vector<int> set = {0, 1, 63, 64, 65, 127, 128, 190, 199};
    for (int i : set) bits.Set(i);
    struct Case {
        int end;
        std::vector<int> visited;
    };
    const Case cases[] = {
        {0, {}},
        {1, {0}},
        {64, {0, 1, 63}},
        {65, {0, 1, 63, 64}},
        {128, {0, 1, 63, 64, 65, 127}},
        {199, {0, 1, 63, 64, 65, 127, 128, 190}},
        {200, set},
        {1000, set},  // the end past the size stops at the size
        {-5, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> visited;
        bits.ForEachSet(c.end, [&visited](int i) { visited.push_back(i); });
        EXPECT_EQ(visited, c.visited) << "end " << c.end;
    }
    BitArray none;
    int calls = 0;
    none.ForEachSet(10, [&calls](int) { ++calls; });
    EXPECT_EQ(calls, 0);
}

// The runs against a reading of one bit at a time: patterns with runs that start, end and
// cross at word boundaries, whole words set and clear, and ends inside, at and past the size.
TEST(BitArray, ForEachRunVisitsTheRunsOfSetBitsBelowTheEnd) {
    const auto plainRuns = [](const BitArray& b, int end) {
        std::vector<std::pair<int, int>> runs;
        for (int i = 0; i < std::min(end, b.GetSize()); ++i) {
            if (!b[i]) continue;
            if (!runs.empty() && runs.back().first + runs.back().second == i) {
                ++runs.back().second;
            } else {
                runs.emplace_back(i, 1);
            }
        }
        return runs;
    };
    std::mt19937 rng(7);
    std::vector<BitArray> patterns;
    for (int size : {1, 63, 64, 65, 128, 200, 300}) {
        BitArray all(size);
        all.SetAll();
        patterns.push_back(all);
        patterns.emplace_back(size);
        BitArray alternate(size), blocks(size), dense(size), sparse(size);
        for (int i = 0; i < size; ++i) {
            alternate.Set(i, i % 2);
            blocks.Set(i, (i / 64) % 2 == 0 || i % 64 == 63);
            dense.Set(i, rng() % 8 != 0);
            sparse.Set(i, rng() % 8 == 0);
        }
        for (const BitArray& b : {alternate, blocks, dense, sparse}) patterns.push_back(b);
    }
    BitArray tail(130);  // words ending and starting with set bits, and a full last word
    for (int i : {0, 62, 63, 64, 65, 127, 128, 129}) tail.Set(i);
    patterns.push_back(tail);
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        const BitArray& b = patterns[p];
        for (int end : {-1, 0, 1, 63, 64, 65, b.GetSize() - 1, b.GetSize(), b.GetSize() + 64}) {
            std::vector<std::pair<int, int>> runs;
            b.ForEachRun(end, [&runs](int first, int count) { runs.emplace_back(first, count); });
            EXPECT_EQ(runs, plainRuns(b, end)) << "pattern " << p << ", end " << end;
        }
    }
}

// The count against one bit at a time, for sparse, dense and mixed words.
TEST(BitArray, NumberSetCountsEveryPattern) {
    std::mt19937 rng(5);
    for (int density : {1, 8, 32, 56, 63}) {
        SCOPED_TRACE(density);
        BitArray b(1000);
        int expected = 0;
        for (int i = 0; i < b.GetSize(); ++i) {
            if (static_cast<int>(rng() % 64) < density) {
                b.Set(i);
                ++expected;
            }
        }
        EXPECT_EQ(b.NumberSet(), expected);
    }
}
