/*
 * Checks PCG seeding from a 64-bit seed and its first outputs against values computed
 * independently. It also checks the generator's stored JSON form, which can be an object or a
 * two-item array holding unsigned 128-bit words, together with the exact reader errors. Last, it
 * checks the mean, variance and tail frequency of the ziggurat normal sampler over a million
 * draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ombrelix/record/record.hpp"
#include "ombrelix/util/pcg_rng_form.hpp"
#include "ombrelix/util/ziggurat_normal.hpp"

namespace ombrelix::util {
namespace {

// Builds the digits from least significant up, inserting each at the front, so 42 gives "2" then
// "42". The do-while gives "0" for zero.
std::string decimal(unsigned __int128 v) {
    std::string out;
    do {
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    return out;
}

// Expected words and outputs computed with an independent PCG XSL RR 128/64 (numpy's PCG64) from the
// seeding procedure.
TEST(PcgRng, SeedsFromA64BitSeed) {
    const struct {
        std::uint64_t seed;
        const char* state;
        const char* increment;
        std::uint64_t outputs[3];
    } cases[] = {
        {0,
         "177687447386564908386582564173133066434",
         "338275764078830645868311442796369400017",
         {2354861276966075475ULL, 6411218084291373563ULL, 13092586260176364081ULL}},
        {42,
         "181243933814318792801199074881494250742",
         "321843869570745815451036271073846397995",
         {4178418447715145737ULL, 4410739922618931473ULL, 14034899209665866285ULL}},
    };
    for (const auto& c : cases) {
        PcgRng rng = PcgRng::seed_from_u64(c.seed);
        // Compared as decimal text, the form in which the expected 128-bit words are written.
        EXPECT_EQ(decimal(rng.state), c.state);
        EXPECT_EQ(decimal(rng.increment), c.increment);
        for (std::uint64_t expected : c.outputs) EXPECT_EQ(rng.next_u64(), expected);
    }
    // The debug text shows no state.
    EXPECT_EQ(PcgRng::seed_from_u64(7).debug_text(), "PcgRng { .. }");
}

TEST(PcgRng, StoredFormRoundTripsAndContinues) {
    PcgRng rng = PcgRng::seed_from_u64(42);
    // Advancing once makes the stored words differ from the freshly seeded ones, so the round trip
    // has to keep the current position.
    rng.next_u64();
    const std::string json = record::to_json(rng).value();
    // State comes before increment, and both are unquoted integers.
    EXPECT_EQ(json, R"({"state":)" + decimal(rng.state) + R"(,"increment":)" + decimal(rng.increment) + "}");
    PcgRng restored = record::from_json<PcgRng>(json).value();
    EXPECT_EQ(restored, rng);
    // The restored generator continues the same sequence as the original.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(restored.next_u64(), rng.next_u64());
    // Array form, key order, unknown keys; an even increment is kept as written.
    EXPECT_EQ(record::from_json<PcgRng>(R"({"x":{"y":[1]},"increment":2,"state":1})").value(), (PcgRng{1, 2}));
    // The array form is [state, increment].
    EXPECT_EQ(record::from_json<PcgRng>("[1,2]").value(), (PcgRng{1, 2}));
}

TEST(PcgRng, StoredWordsAreUnsigned128BitIntegers) {
    // The largest unsigned 128-bit value is still accepted.
    const std::string max = "340282366920938463463374607431768211455";
    auto read = record::from_json<PcgRng>(R"({"state":)" + max + R"(,"increment":1})");
    ASSERT_TRUE(read.ok()) << read.error().text();
    EXPECT_EQ(read->state, ~static_cast<unsigned __int128>(0));
    // One past the maximum, a negative number, a fraction and exponent notation all give the same
    // range error, while a quoted number gives a type error.
    const struct {
        const char* state;
        const char* message;
    } refused[] = {
        {"340282366920938463463374607431768211456", "number out of range"},
        {"-1", "number out of range"},
        {"1.5", "number out of range"},
        {"1e3", "number out of range"},
        {R"("1")", "invalid type: string \"1\", expected u128"},
    };
    for (const auto& c : refused) {
        auto bad = record::from_json<PcgRng>(std::string(R"({"state":)") + c.state + R"(,"increment":1})");
        ASSERT_FALSE(bad.ok()) << c.state;
        EXPECT_EQ(bad.error().message, c.message) << c.state;
    }
    // An array must hold exactly two items.
    EXPECT_EQ(record::from_json<PcgRng>("[1]").error().message,
              "invalid length 1, expected struct PcgRng with 2 elements");
}

TEST(ZigguratNormal, DrawsAStandardNormal) {
    PcgRng rng = PcgRng::seed_from_u64(1);
    constexpr int n = 1'000'000;
    double sum = 0, sum_sq = 0;
    int beyond_tail = 0;
    for (int i = 0; i < n; ++i) {
        const double z = ziggurat_standard_normal(rng);
        sum += z;
        sum_sq += z * z;
        if (std::fabs(z) > kZigguratTailStart) ++beyond_tail;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 0.005);
    // The variance is the mean of the squares minus the square of the mean.
    EXPECT_NEAR(sum_sq / n - mean * mean, 1.0, 0.01);
    // P(|Z| > 3.654152885361009) = 2.58e-4: the tail draws come out as often as they should.
    const double p = 2.58e-4;
    // The tolerance is three binomial standard deviations: sqrt(2.58e-4 × (1 − 2.58e-4) / 1e6) ≈
    // 1.61e-5, times 3 ≈ 4.8e-5, so about 210 to 306 of the million draws may land beyond the tail
    // start.
    EXPECT_NEAR(static_cast<double>(beyond_tail) / n, p, 3 * std::sqrt(p * (1 - p) / n));
}

}  // namespace
}  // namespace ombrelix::util
