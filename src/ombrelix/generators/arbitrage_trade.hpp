#pragma once
// The arithmetic of one arbitrage: whether a pool priced at D (token1 per token0) trades back toward the
// market price M, by how much given its liquidity L, and the raw swap that carries the trade. Decimal
// arithmetic throughout, so that the amounts are those a reader can recompute from the observed values.
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/base/result.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"

namespace ombrelix::generators {

// A trade that moves the pool's price to the market's: token0 in (the pool is dear) or token1 in (it is
// cheap). `amount` is the input in whole tokens, none when it could not be computed.
struct ArbitrageTrade {
    bool zero_for_one = false;
    std::optional<num::Decimal> amount;
};

// The trade of a pool whose ratio D / M lies strictly outside [1 - fee, 1 + fee] (fee in millionths) and
// whose liquidity is positive; none otherwise, or when a value is missing or the ratio cannot be formed.
// The amount is L × (1/√M − 1/√D) for a dear pool and L × (√M − √D) for a cheap one.
std::optional<ArbitrageTrade> arbitrage_trade(const std::optional<num::Decimal>& dex_spot,
                                              const std::optional<num::Decimal>& market_spot,
                                              const std::optional<num::Decimal>& liquidity, std::uint32_t fee_tier);

// The raw swap of `amount` whole input tokens with the market price as its limit: the limit is
// floor(m × 2^96 / 10^s) over the mantissa m and scale s of √(M × 10^(decimals1 − decimals0)), the amount
// specified amount × 10^(decimals of the input token) truncated toward zero. Fails, with the reason, when
// either cannot be formed: a power of ten or a product beyond the decimal range, a negative price ("sqrt of
// positive value"), a limit of 2^160 or more ("Value too large for this Uint").
Result<uniswap_v3::RawUniswapV3Action, std::string> price_limit(const num::Decimal& amount, bool zero_for_one,
                                                                std::uint8_t decimals0, std::uint8_t decimals1,
                                                                const num::Decimal& market_spot);

}  // namespace ombrelix::generators
