#pragma once
// The alternatives that mint and burn amounts share, each one key holding a decimal: "amount" (liquidity
// in token units), "amount0" or "amount1" (an amount of one token). PyUniswapV3MintAmount and
// PyUniswapV3BurnAmount name them as mint_amount::Amount, burn_amount::Amount, ...
#include <string>

#include "ombrelix/num/amount_config.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::uniswap_v3::single_amount {

struct Amount {
    num::AmountConfig amount;
    std::string debug_text() const;  // "Amount { amount: AmountConfig(Normal(2)) }"
    friend bool operator==(const Amount&, const Amount&) = default;
};
struct Amount0 {
    num::AmountConfig amount0;
    std::string debug_text() const;  // "Amount0 { amount0: AmountConfig(Normal(2)) }"
    friend bool operator==(const Amount0&, const Amount0&) = default;
};
struct Amount1 {
    num::AmountConfig amount1;
    std::string debug_text() const;  // "Amount1 { amount1: AmountConfig(Normal(2)) }"
    friend bool operator==(const Amount1&, const Amount1&) = default;
};

const record::RecordDesc& describe(record::Tag<Amount>);
const record::RecordDesc& describe(record::Tag<Amount0>);
const record::RecordDesc& describe(record::Tag<Amount1>);

}  // namespace ombrelix::uniswap_v3::single_amount
