/*
 * Provides the debug text and one-key record layouts of the three shared single-amount
 * alternatives. Each describe builds its descriptor once in a function-local static and returns a
 * reference to it.
 */
#include "ombrelix/uniswap_v3/actions/single_amounts.hpp"

#include "ombrelix/uniswap_v3/actions/debug_fields.hpp"

namespace ombrelix::uniswap_v3::single_amount {

// The printed key matches the record key, so amount0 and amount1 carry no underscore.
std::string Amount::debug_text() const { return detail::debug_one_field("Amount", "amount", amount); }
std::string Amount0::debug_text() const { return detail::debug_one_field("Amount0", "amount0", amount0); }
std::string Amount1::debug_text() const { return detail::debug_one_field("Amount1", "amount1", amount1); }

const record::RecordDesc& describe(record::Tag<Amount>) {
    static const auto desc = record::RecordBuilder<Amount>("Amount").field("amount", &Amount::amount).build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Amount0>) {
    static const auto desc = record::RecordBuilder<Amount0>("Amount0").field("amount0", &Amount0::amount0).build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Amount1>) {
    static const auto desc = record::RecordBuilder<Amount1>("Amount1").field("amount1", &Amount1::amount1).build();
    return desc;
}

}  // namespace ombrelix::uniswap_v3::single_amount
