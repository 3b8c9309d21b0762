// Every tick through the tick math, against the contract's algorithms written out plainly here: the price
// of each tick, and the tick at that price, at prices close to it and at one between it and the next.
#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/math/tick_math.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// 2^128 / sqrt(1.0001)^(2^k) in Q128.128, the contract's constants.
const std::array<U256, 20> kFactors = {
    U256::from_literal("0xfffcb933bd6fad37aa2d162d1a594001"), U256::from_literal("0xfff97272373d413259a46990580e213a"),
    U256::from_literal("0xfff2e50f5f656932ef12357cf3c7fdcc"), U256::from_literal("0xffe5caca7e10e4e61c3624eaa0941cd0"),
    U256::from_literal("0xffcb9843d60f6159c9db58835c926644"), U256::from_literal("0xff973b41fa98c081472e6896dfb254c0"),
    U256::from_literal("0xff2ea16466c96a3843ec78b326b52861"), U256::from_literal("0xfe5dee046a99a2a811c461f1969c3053"),
    U256::from_literal("0xfcbe86c7900a88aedcffc83b479aa3a4"), U256::from_literal("0xf987a7253ac413176f2b074cf7815e54"),
    U256::from_literal("0xf3392b0822b70005940c7a398e4b70f3"), U256::from_literal("0xe7159475a2c29b7443b29c7fa6e889d9"),
    U256::from_literal("0xd097f3bdfd2022b8845ad8f792aa5825"), U256::from_literal("0xa9f746462d870fdf8a65dc1f90e061e5"),
    U256::from_literal("0x70d869a156d2a1b890bb3df62baf32f7"), U256::from_literal("0x31be135f97d08fd981231505542fcfa6"),
    U256::from_literal("0x9aa508b5b7a84e1c677de54f3e99bc9"),  U256::from_literal("0x5d6af8dedb81196699c329225ee604"),
    U256::from_literal("0x2216e584f5fa1ea926041bedfe98"),     U256::from_literal("0x48a170391f7dc42444e8fa2"),
};

// getSqrtRatioAtTick: a product over all twenty bits of |tick|, inverted for positive ticks, rounded up.
U160 contract_sqrt_ratio_at_tick(std::int32_t tick) {
    const std::uint32_t abs_tick = tick < 0 ? std::uint32_t(-std::int64_t(tick)) : std::uint32_t(tick);
    U256 ratio = (abs_tick & 1) != 0 ? kFactors[0] : U256::power_of_two(128);
    for (unsigned k = 1; k < 20; ++k) {
        if ((abs_tick & (1u << k)) != 0) ratio = (ratio * kFactors[k]) >> 128;
    }
    if (tick > 0) ratio = U256::max() / ratio;
    return ((ratio >> 32) + U256((ratio & U256(0xffffffffu)).is_zero() ? 0u : 1u)).truncate<160>();
}

// getTickAtSqrtRatio: the base-2 logarithm bit by bit (fourteen squarings), scaled to base sqrt(1.0001),
// bounded below and above, then the bound whose price is not above the given one.
std::int32_t contract_tick_at_sqrt_ratio(const U160& sqrt_price_x96) {
    const U256 ratio = U256(sqrt_price_x96) << 32;
    const unsigned msb = ratio.bit_width() - 1;
    U256 r = msb >= 128 ? ratio >> (msb - 127) : ratio << (127 - msb);
    I256 log_2 = I256(std::int64_t(msb) - 128) << 64;
    for (unsigned bit = 63; bit >= 50; --bit) {
        r = (r * r) >> 127;
        const unsigned f = r.bit(128) ? 1 : 0;
        log_2 = log_2 | (I256(std::int64_t(f)) << bit);
        r = r >> f;
    }
    const I256 log_sqrt10001 = log_2 * I256::from_bits(U256::from_literal("255738958999603826347141"));
    const auto tick_low = std::int32_t(
        *((log_sqrt10001 - I256::from_bits(U256::from_literal("3402992956809132418596140100660247210"))) >> 128)
             .to_i64());
    const auto tick_high = std::int32_t(
        *((log_sqrt10001 + I256::from_bits(U256::from_literal("291339464771989622907027621153398088495"))) >> 128)
             .to_i64());
    if (tick_low == tick_high) return tick_low;
    return contract_sqrt_ratio_at_tick(tick_high) <= sqrt_price_x96 ? tick_high : tick_low;
}

// The ticks in [first, last] whose price or neighbouring tick disagrees with the contract's (at most ten).
std::vector<std::string> mismatches_in(std::int32_t first, std::int32_t last) {
    const U160 one(1u);
    std::vector<std::string> found;
    for (std::int32_t tick = first; tick <= last && found.size() < 10; ++tick) {
        const U160 price = contract_sqrt_ratio_at_tick(tick);
        const auto computed = get_sqrt_ratio_at_tick(tick);
        if (!computed || *computed != price) {
            found.push_back("price of tick " + std::to_string(tick));
            continue;
        }
        // The price, its neighbours, and prices about a thousandth of a tick away (where the estimate of the
        // tick stops being checked against a price) and half a tick away.
        const U160 near = price >> 24;
        const U160 half_tick = price >> 15;
        for (const U160& p : {price - one, price, price + one, price - near, price + near, price + half_tick}) {
            if (p < MIN_SQRT_RATIO || p >= MAX_SQRT_RATIO) continue;
            const auto tick_at = get_tick_at_sqrt_ratio(p);
            if (!tick_at || *tick_at != contract_tick_at_sqrt_ratio(p)) {
                found.push_back("tick at price " + p.to_string() + " (tick " + std::to_string(tick) + ")");
            }
        }
    }
    return found;
}

TEST(TickMathSweep, EveryTickAndTheNeighboursOfItsPrice) {
    // Four slices of the tick range side by side: the contract's algorithms are slow to run 1.8 million times.
    constexpr std::int32_t kSlices = 4;
    const std::int64_t span = std::int64_t(MAX_TICK) - MIN_TICK + 1;
    std::vector<std::vector<std::string>> found(kSlices);
    std::vector<std::thread> workers;
    for (std::int32_t i = 0; i < kSlices; ++i) {
        const auto first = std::int32_t(MIN_TICK + span * i / kSlices);
        const auto last = std::int32_t(MIN_TICK + span * (i + 1) / kSlices - 1);
        workers.emplace_back([&found, i, first, last] { found[i] = mismatches_in(first, last); });
    }
    for (std::thread& worker : workers) worker.join();
    for (const auto& slice : found) {
        for (const std::string& mismatch : slice) ADD_FAILURE() << mismatch;
    }
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
