#pragma once
// The pool's integers as the metrics' doubles: limb sums, scaled square-root prices and tick prices.
#include <cstdint>

#include "ombrelix/core/pair.hpp"
#include "ombrelix/num/int.hpp"
#include "ombrelix/num/uint.hpp"

namespace ombrelix::uniswap_v3 {

// The sum of the 64-bit limbs times 2^0, 2^64, 2^128, ...
template <unsigned Bits>
double uint_to_f64(const num::Uint<Bits>& v) {
    double sum = 0.0;
    double weight = 1.0;
    for (std::size_t i = 0; i < num::Uint<Bits>::limb_count; ++i) {
        sum += static_cast<double>(v.limb(i)) * weight;
        weight *= 18446744073709551616.0;
    }
    return sum;
}

// A signed integer as a double: its magnitude's limb sum, negated when negative.
template <unsigned Bits>
double int_to_f64(const num::Int<Bits>& v) {
    return v.is_negative() ? -uint_to_f64(v.unsigned_abs()) : uint_to_f64(v.bits_unsigned());
}

// sqrt_price_x96 / 2^96 times 10^((d0 - d1) / 2): the square root of the price of token0 in whole token1.
double scaled_sqrt_price(const num::Uint<160>& sqrt_price_x96, const core::Pair<std::uint8_t>& decimals);
// Its square.
double price_of(const num::Uint<160>& sqrt_price_x96, const core::Pair<std::uint8_t>& decimals);
// 1.0001^tick times 10^(d0 - d1).
double tick_price(std::int32_t tick, const core::Pair<std::uint8_t>& decimals);
// 10^(-(d0 + d1) / 2): raw liquidity to whole-token liquidity.
double liquidity_scale(const core::Pair<std::uint8_t>& decimals);

}  // namespace ombrelix::uniswap_v3
