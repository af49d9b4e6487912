#include "hostapp/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace hostapp {
namespace {

template <typename T>
std::string ToChars(T v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

TEST(WriteDecimal, GivesTheDigitsOfToChars) {
    // Every change of length, both sides of 32 bits, and the largest value.
    std::vector<std::uint64_t> values = {0, 4294967295u, 4294967296u, 4294967297u,
                                         18446744073709551615u};
    for (std::uint64_t p = 1; p <= 1000000000000000000u; p *= 10) {
        for (std::uint64_t v : {p - 1, p, p + 1, 2 * p, 9 * p + 9}) values.push_back(v);
    }
    for (std::uint64_t v : values) {
        char text[24];
        EXPECT_EQ(std::string(text, WriteDecimal(text, v)), ToChars(v)) << v;
    }
}

// The remembered texts are those of the same bits, whatever came before: values seen again
// and again among values that share the table's slots.
TEST(ShortestFloatText, GivesTheTextOfToCharsForEveryValueSeen) {
    std::mt19937 rng(20261217u);
    std::vector<float> pool;
    for (int i = 0; i < 6000; ++i)
        pool.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(rng())));
    // Floats of a floor: close together, and their negatives; zeros of both signs.
    for (int i = 0; i < 2000; ++i) pool.push_back(1234.5f + 0.001f * static_cast<float>(i));
    for (int i = 0; i < 2000; ++i) pool.push_back(-pool[6000 + static_cast<std::size_t>(i)]);
    pool.push_back(0.0f);
    pool.push_back(-0.0f);
    pool.push_back(1e-45f);
    pool.push_back(-3.4028235e38f);
    ShortestFloatText floats;
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    for (int i = 0; i < 200000; ++i) {
        const float v = pool[pick(rng)];
        char text[ShortestFloatText::kRoom];
        const std::string written(text, floats.Write(text, v));
        ASSERT_EQ(written, ToChars(v)) << std::bit_cast<std::uint32_t>(v);
    }
}

}  // namespace
}  // namespace hostapp
