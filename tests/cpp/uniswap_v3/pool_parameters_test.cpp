// The fees and tick spacings a pool can run with.
#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/pool/pool_parameters.hpp"
#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// Each case is checked three ways: make's refusal text, check agreeing with make, and for accepted
// cases the stored fee and the liquidity cap derived from the spacing. Fees are accepted below
// 1,000,000 and spacings from 1 to 16383, each with the values just past the bounds.
TEST(PoolParameters, RefusesFeesAndSpacingsNoPoolCanRunWith) {
    struct Case {
        std::uint32_t fee;
        std::int32_t tick_spacing;
        std::string refusal;  // empty: accepted
    };
    const Case cases[] = {
        {0, 1, ""},
        {999'999, 16383, ""},
        {3000, 60, ""},
        {1'000'000, 60, "Invalid pool: fee 1000000 >= 1000000"},
        {4'294'967'295u, 0, "Invalid pool: fee 4294967295 >= 1000000"},
        {3000, 0, "Invalid pool: tick_spacing 0 < 1"},
        {3000, -60, "Invalid pool: tick_spacing -60 < 1"},
        {3000, 16384, "Invalid pool: tick_spacing 16384 > 16383"},
        {3000, 2'147'483'647, "Invalid pool: tick_spacing 2147483647 > 16383"},
    };
    for (const Case& c : cases) {
        const auto made = PoolParameters::make(c.fee, c.tick_spacing);
        // An accepted pool maps to the empty text, matching an accepted case's empty refusal.
        EXPECT_EQ(made.ok() ? "" : made.error().text(), c.refusal) << c.fee << " " << c.tick_spacing;
        EXPECT_EQ(PoolParameters::check(c.fee, c.tick_spacing).ok(), c.refusal.empty());
        if (made.ok()) {
            EXPECT_EQ(made->fee, c.fee);
            EXPECT_EQ(made->max_liquidity_per_tick, max_liquidity_per_tick(c.tick_spacing));
        }
    }
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
