#pragma once
// A native pool action with every quantity already an exact on-chain integer: the payload the built-in
// generators produce and the form into which a user-level action (PyUniswapV3Action) is resolved before
// the pool executes it.
//
// Written and read as {"name": "raw_mint" | "raw_burn" | "raw_swap" | "raw_collect", "args": {...}} ("args"
// may come first; also a two-element sequence). The arguments are always a map, in every format; the tick
// range and the requested amounts stand among them. `from` is the acting account (absent: the request's
// sender).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/uniswap_v3/actions/prefix_tick.hpp"
#include "ombrelix/uniswap_v3/actions/string_or_number.hpp"

namespace ombrelix::uniswap_v3 {

// The most of token0 and token1 a collect takes, in their smallest units.
struct AmountRequested {
    SimUint128Config amount_0_requested;
    SimUint128Config amount_1_requested;

    std::string debug_text() const;
    friend bool operator==(const AmountRequested&, const AmountRequested&) = default;
};

// Adds `amount` liquidity over [tick_lower, tick_upper); `token_id` labels the position in the metrics.
struct RawMint {
    std::optional<core::EthAddr> from;
    PrefixTick tick;
    SimUint128Config amount;
    std::optional<core::SharedStr> token_id;

    std::string debug_text() const;
    friend bool operator==(const RawMint&, const RawMint&) = default;
};

// Removes `amount` liquidity from the position.
struct RawBurn {
    std::optional<core::EthAddr> from;
    PrefixTick tick;
    SimUint128Config amount;

    std::string debug_text() const;
    friend bool operator==(const RawBurn&, const RawBurn&) = default;
};

// Positive `amount_specified`: exact input; negative: exact output. Without a limit the pool uses the
// widest one of the direction.
struct RawSwap {
    std::optional<core::EthAddr> from;
    bool zero_for_one = false;
    SimInt256Config amount_specified;
    std::optional<SimUint160Config> sqrt_price_limit_x96;

    std::string debug_text() const;
    friend bool operator==(const RawSwap&, const RawSwap&) = default;
};

// Pays out at most the requested amounts of what the position is owed.
struct RawCollect {
    std::optional<core::EthAddr> from;
    PrefixTick tick;
    AmountRequested amount_requested;

    std::string debug_text() const;
    friend bool operator==(const RawCollect&, const RawCollect&) = default;
};

struct RawUniswapV3Action : std::variant<RawMint, RawBurn, RawSwap, RawCollect> {
    using variant::variant;

    static constexpr std::string_view kTypeTag = "RawUniswapV3Action";

    // The acting account of whichever variant this is.
    const std::optional<core::EthAddr>& from() const;
    // The variant's debug text: "RawSwap { from: None, zero_for_one: true, ... }".
    std::string debug_text() const;

    friend bool operator==(const RawUniswapV3Action& a, const RawUniswapV3Action& b) {
        return static_cast<const variant&>(a) == static_cast<const variant&>(b);
    }
};

const record::RecordDesc& describe(record::Tag<AmountRequested>);
const record::RecordDesc& describe(record::Tag<RawMint>);
const record::RecordDesc& describe(record::Tag<RawBurn>);
const record::RecordDesc& describe(record::Tag<RawSwap>);
const record::RecordDesc& describe(record::Tag<RawCollect>);
const record::EnumDesc& describe(record::Tag<RawUniswapV3Action>);

}  // namespace ombrelix::uniswap_v3
