#pragma once
// A native pool action in a trader's terms: amounts in token units, ranges as ticks or prices, burns and
// collects as shares, swaps named by the token and direction of their amount. Never executed as such: the
// pool resolves it into a RawUniswapV3Action against its state when the request runs (to_raw_action).
//
// Written and read as {"name": "mint" | "burn" | "swap" | "collect", "args": {...}} ("args" may come first;
// also a two-element sequence). The arguments are a map in every format: "from" (and "token_id" for a
// mint) are the variant's own keys, every other key is offered to its range / limit and amount forms, in
// that order; keys no form takes are ignored. Nothing is validated when read: prices may be reversed,
// amounts negative or NaN; resolution decides.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/uniswap_v3/actions/action_error.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/actions/user_burn_amount.hpp"
#include "ombrelix/uniswap_v3/actions/user_collect_amount.hpp"
#include "ombrelix/uniswap_v3/actions/user_mint_amount.hpp"
#include "ombrelix/uniswap_v3/actions/user_swap_amount.hpp"
#include "ombrelix/uniswap_v3/actions/user_swap_limit.hpp"
#include "ombrelix/uniswap_v3/actions/user_ticks.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::uniswap_v3 {

namespace user_action {
struct Mint {
    std::optional<core::EthAddr> from;
    PyUniswapV3Ticks tick;
    PyUniswapV3MintAmount amount;
    std::optional<core::SharedStr> token_id;
    friend bool operator==(const Mint&, const Mint&) = default;
};
struct Burn {
    std::optional<core::EthAddr> from;
    PyUniswapV3Ticks tick;
    PyUniswapV3BurnAmount amount;
    friend bool operator==(const Burn&, const Burn&) = default;
};
struct Swap {
    std::optional<core::EthAddr> from;
    PyUniswapV3SwapLimit limit;
    PyUniswapV3SwapAmount amount;
    friend bool operator==(const Swap&, const Swap&) = default;
};
struct Collect {
    std::optional<core::EthAddr> from;
    PyUniswapV3Ticks tick;
    PyUniswapV3CollectAmount amount;
    friend bool operator==(const Collect&, const Collect&) = default;
};

const record::RecordDesc& describe(record::Tag<Mint>);
const record::RecordDesc& describe(record::Tag<Burn>);
const record::RecordDesc& describe(record::Tag<Swap>);
const record::RecordDesc& describe(record::Tag<Collect>);
}  // namespace user_action

// What a user-level action is resolved against: the pool's token decimals and tick spacing (1 to
// 2^23 - 1), its current state, and the sender of the request that carries the action.
struct ActionContext {
    std::uint8_t decimals0 = 0;
    std::uint8_t decimals1 = 0;
    std::int32_t tick_spacing = 1;
    const UniswapV3State& state;
    const core::EthAddr& sender;
};

struct PyUniswapV3Action : std::variant<user_action::Mint, user_action::Burn, user_action::Swap, user_action::Collect> {
    using variant::variant;

    static constexpr std::string_view kTypeTag = "PyUniswapV3Action";

    // The raw action of the same kind, `from` (and a mint's `token_id`) passed through: ranges by
    // decimal_price_to_tick; a mint's liquidity by resolve_mint_liquidity at the current price; a burn's by
    // resolve_burn_amount and a collect's amounts by resolve_collect_amounts against the acting account's
    // position (`from`, else the sender; none counts as empty); a swap's direction and amount_specified from
    // its amount, its limit by resolve_swap_price_limit. The first error met is returned; nothing changes.
    Result<RawUniswapV3Action, ActionError> to_raw_action(const ActionContext& pool) const;

    // "Mint { from: None, tick: Tick { ... }, amount: Amount { ... }, token_id: None }".
    std::string debug_text() const;

    friend bool operator==(const PyUniswapV3Action& a, const PyUniswapV3Action& b) {
        return static_cast<const variant&>(a) == static_cast<const variant&>(b);
    }
};

const record::EnumDesc& describe(record::Tag<PyUniswapV3Action>);

}  // namespace ombrelix::uniswap_v3
