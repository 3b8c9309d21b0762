/*
 * Turns one recorded pool-call row into the raw pool action that replays it. The row's call name
 * is matched to a call kind, and the row's data is decoded into that kind's arguments. A visitor
 * over the decoded call then builds the mint, burn, swap or collect action. Each stage reports its
 * failure as a read error, and a swap's price limit is narrowed to 160 bits before the swap is
 * built.
 */
#include "ombrelix/generators/pool_call_action.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_call.hpp"

namespace ombrelix::generators {
namespace {

using data::PoolCallKind;
using uniswap_v3::RawUniswapV3Action;

// Each kind appears twice, capitalised then lower case, so the name at index i maps to kKinds[i /
// 2]: "swap" sits at index 5, and 5 / 2 = 2 gives Swap. The two arrays must keep this pairing.
constexpr std::array<std::string_view, 8> kCallNames = {"Mint", "mint", "Burn",    "burn",
                                                        "Swap", "swap", "Collect", "collect"};
constexpr std::array<PoolCallKind, 4> kKinds = {PoolCallKind::Mint, PoolCallKind::Burn, PoolCallKind::Swap,
                                                PoolCallKind::Collect};

// The match is exact and case-sensitive, so "SWAP" or "flash" gives nullopt.
std::optional<PoolCallKind> call_kind(std::string_view name) {
    for (std::size_t i = 0; i < kCallNames.size(); ++i) {
        if (kCallNames[i] == name) return kKinds[i / 2];
    }
    return std::nullopt;
}

// The bounds are passed through unchanged, without any ordering check.
uniswap_v3::PrefixTick tick_range(std::int32_t lower, std::int32_t upper) { return {lower, upper}; }

Result<uniswap_v3::SimUint160Config, record::ReadError> price_limit(const data::UniswapV3PoolCallsRowData& row,
                                                                    const num::U256& limit) {
    // This is empty when the limit is 2^160 or more, which leads to a refusal instead of a
    // truncation.
    auto narrowed = limit.narrow<160>();
    if (!narrowed) {
        // The block and trace index are included so the failing row can be located.
        return err(record::ReadError("Pool call at block " + std::to_string(row.block_number) + " (trace " +
                                     std::to_string(row.trace_index) + "): sqrtPriceLimitX96 " + limit.to_string() +
                                     " does not fit 160 bits"));
    }
    return uniswap_v3::SimUint160Config{narrowed.value()};
}

}  // namespace

Result<RawUniswapV3Action, record::ReadError> to_action(const data::UniswapV3PoolCallsRowData& row) {
    const std::optional<PoolCallKind> kind = call_kind(row.call_name);
    // The message lists all eight accepted names.
    if (!kind) return err(record::ReadError(record::msg::unknown_variant(row.call_name, kCallNames)));
    auto call = data::read_call_arguments(*kind, row.data);
    // The argument decoder's own message is kept as the reading error's text.
    if (!call) return err(record::ReadError(call.error().message()));
    // Every lambda returns a Result so that the swap branch can propagate its price-limit error
    // out of the visit.
    return std::visit(
        Overloaded{
            [&](const data::MintCall& c) -> Result<RawUniswapV3Action, record::ReadError> {
                // A mint with no recipient falls back to the row's sender, and it carries no token
                // id.
                return uniswap_v3::RawMint{
                    c.recipient.value_or(row.from), tick_range(c.tick_lower, c.tick_upper), {c.amount}, std::nullopt};
            },
            [&](const data::BurnCall& c) -> Result<RawUniswapV3Action, record::ReadError> {
                // Any recipient of a burn is ignored, and the position is the row's sender's.
                return uniswap_v3::RawBurn{row.from, tick_range(c.tick_lower, c.tick_upper), {c.amount}};
            },
            [&](const data::SwapCall& c) -> Result<RawUniswapV3Action, record::ReadError> {
                // OMBRELIX_TRY returns the narrowing error from this lambda, and so from
                // to_action.
                const auto limit = OMBRELIX_TRY(price_limit(row, c.sqrt_price_limit_x96));
                return uniswap_v3::RawSwap{c.recipient.value_or(row.from), c.zero_for_one, {c.amount_specified}, limit};
            },
            [&](const data::CollectCall& c) -> Result<RawUniswapV3Action, record::ReadError> {
                // Both requested amounts are carried over, each in its own wrapper.
                return uniswap_v3::RawCollect{
                    row.from, tick_range(c.tick_lower, c.tick_upper), {{c.amount0_requested}, {c.amount1_requested}}};
            },
        },
        static_cast<const data::UniswapV3PoolCall::variant&>(call.value()));
}

}  // namespace ombrelix::generators
