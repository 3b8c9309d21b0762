/*
 * Gives the four native pool actions their debug text and their record layouts, and dispatches the
 * two whole-action accessors over the variant. Each describe builds its descriptor once, on first
 * call, in a function-local static and returns a reference that stays valid for the rest of the
 * program. The enum descriptor at the end names the variant structs, and each struct's own
 * describe supplies its arguments. Mint, burn and collect flatten the tick range, and collect also
 * flattens the requested amounts, so those keys sit beside the other arguments; the swap stays a
 * plain map.
 */
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"

#include <fmt/format.h>

#include "ombrelix/uniswap_v3/actions/debug_fields.hpp"

namespace ombrelix::uniswap_v3 {

using detail::debug_optional;

// Nested values print through their own debug_text, so a field reads like "SimUint128Config(5)"
// inside the braces.
std::string AmountRequested::debug_text() const {
    return fmt::format("AmountRequested {{ amount_0_requested: {}, amount_1_requested: {} }}",
                       amount_0_requested.debug_text(), amount_1_requested.debug_text());
}

// Optional fields go through debug_optional, and the tick range prints as PrefixTick's own text.
std::string RawMint::debug_text() const {
    return fmt::format("RawMint {{ from: {}, tick: {}, amount: {}, token_id: {} }}", debug_optional(from),
                       tick.debug_text(), amount.debug_text(), debug_optional(token_id));
}

std::string RawBurn::debug_text() const {
    return fmt::format("RawBurn {{ from: {}, tick: {}, amount: {} }}", debug_optional(from), tick.debug_text(),
                       amount.debug_text());
}

// zero_for_one is a plain bool, and fmt formats it directly as true or false.
std::string RawSwap::debug_text() const {
    return fmt::format("RawSwap {{ from: {}, zero_for_one: {}, amount_specified: {}, sqrt_price_limit_x96: {} }}",
                       debug_optional(from), zero_for_one, amount_specified.debug_text(),
                       debug_optional(sqrt_price_limit_x96));
}

std::string RawCollect::debug_text() const {
    return fmt::format("RawCollect {{ from: {}, tick: {}, amount_requested: {} }}", debug_optional(from),
                       tick.debug_text(), amount_requested.debug_text());
}

// Every alternative has a member named from of the same type, which lets one generic lambda serve
// all four. The explicit reference return type keeps the result bound to the stored field; a
// deduced return type would yield a copy, and returning that copy as a reference would dangle.
const std::optional<core::EthAddr>& RawUniswapV3Action::from() const {
    return std::visit([](const auto& action) -> const std::optional<core::EthAddr>& { return action.from; }, *this);
}

std::string RawUniswapV3Action::debug_text() const {
    return std::visit([](const auto& action) { return action.debug_text(); }, *this);
}

// Both amounts are required keys. When flattened into RawCollect they appear beside the action's
// other arguments.
const record::RecordDesc& describe(record::Tag<AmountRequested>) {
    static const auto desc = record::RecordBuilder<AmountRequested>("AmountRequested")
                                 .field("amount_0_requested", &AmountRequested::amount_0_requested)
                                 .field("amount_1_requested", &AmountRequested::amount_1_requested)
                                 .build();
    return desc;
}

// from is left out of the output when absent, and flatten puts tick_lower and tick_upper among the
// mint's own keys. token_id carries no skip_if_absent, unlike from.
const record::RecordDesc& describe(record::Tag<RawMint>) {
    static const auto desc = record::RecordBuilder<RawMint>("RawMint")
                                 .field("from", &RawMint::from, record::skip_if_absent)
                                 .flatten(&RawMint::tick)
                                 .field("amount", &RawMint::amount)
                                 .field("token_id", &RawMint::token_id)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<RawBurn>) {
    static const auto desc = record::RecordBuilder<RawBurn>("RawBurn")
                                 .field("from", &RawBurn::from, record::skip_if_absent)
                                 .flatten(&RawBurn::tick)
                                 .field("amount", &RawBurn::amount)
                                 .build();
    return desc;
}

// sqrt_price_limit_x96 is skipped when absent, as from is, so a swap without a limit writes only
// the keys it has.
const record::RecordDesc& describe(record::Tag<RawSwap>) {
    // No flattened part: a map of its own four keys, never the sequence form.
    static const auto desc = record::RecordBuilder<RawSwap>("RawSwap")
                                 .field("from", &RawSwap::from, record::skip_if_absent)
                                 .field("zero_for_one", &RawSwap::zero_for_one)
                                 .field("amount_specified", &RawSwap::amount_specified)
                                 .field("sqrt_price_limit_x96", &RawSwap::sqrt_price_limit_x96, record::skip_if_absent)
                                 .map_only()
                                 .build();
    return desc;
}

// Both flattened parts add their keys, so the arguments hold tick_lower, tick_upper,
// amount_0_requested and amount_1_requested beside from.
const record::RecordDesc& describe(record::Tag<RawCollect>) {
    static const auto desc = record::RecordBuilder<RawCollect>("RawCollect")
                                 .field("from", &RawCollect::from, record::skip_if_absent)
                                 .flatten(&RawCollect::tick)
                                 .flatten(&RawCollect::amount_requested)
                                 .build();
    return desc;
}

// The lowercase string of each variant is the value under "name", and that variant's arguments go
// under "args".
const record::EnumDesc& describe(record::Tag<RawUniswapV3Action>) {
    static const auto desc = record::EnumBuilder<RawUniswapV3Action>("RawUniswapV3Action")
                                 .adjacently_tagged("name", "args")
                                 .struct_variant<RawMint>("raw_mint", "RawMint")
                                 .struct_variant<RawBurn>("raw_burn", "RawBurn")
                                 .struct_variant<RawSwap>("raw_swap", "RawSwap")
                                 .struct_variant<RawCollect>("raw_collect", "RawCollect")
                                 .build();
    return desc;
}

}  // namespace ombrelix::uniswap_v3
