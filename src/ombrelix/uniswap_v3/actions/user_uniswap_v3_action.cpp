/*
 * Turns each user-level pool action into its raw counterpart, and describes how the four variants
 * are written and read. to_raw_action dispatches on the held alternative to one resolve overload
 * per kind. Each overload converts its range or limit and its amount using the ActionContext, and
 * passes `from` through untouched. OMBRELIX_TRY returns at the first error, so later steps only
 * ever see converted inputs. debug_text formats the same alternatives for logs. The describe
 * functions build their record descriptions once, on first call.
 */
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"

#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/uniswap_v3/actions/debug_fields.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using detail::debug_optional;
using Ticks = std::pair<std::int32_t, std::int32_t>;

// Builds the PrefixTick from the resolved pair in the order the pair holds them, with no
// reordering or check here.
PrefixTick prefix_tick(Ticks ticks) { return PrefixTick{ticks.first, ticks.second}; }

// The acting account's position over the range, as it stands before the action.
const Position* acting_position(const ActionContext& pool, const std::optional<core::EthAddr>& from, Ticks ticks) {
    // An absent `from` falls back to the request sender, the same rule the Burn overload applies
    // inline. A null result means this account has no position on exactly this range.
    return pool.state.positions.find_position(from.value_or(pool.sender), TickRange{ticks.first, ticks.second});
}

// The range is resolved first because the liquidity step needs the tick pair together with slot0's
// sqrt_price_x96. A mint's token_id is carried over unchanged.
Result<RawUniswapV3Action, ActionError> resolve(const user_action::Mint& mint, const ActionContext& pool) {
    const Ticks ticks =
        OMBRELIX_TRY(decimal_price_to_tick(mint.tick, pool.decimals0, pool.decimals1, pool.tick_spacing));
    const U128 liquidity = OMBRELIX_TRY(
        resolve_mint_liquidity(mint.amount, pool.decimals0, pool.decimals1, ticks, pool.state.slot0.sqrt_price_x96));
    return RawMint{mint.from, prefix_tick(ticks), {liquidity}, mint.token_id};
}

// The burn amount is resolved against the whole pool state and the acting account, which is `from`
// or else the sender, over the resolved ticks.
Result<RawUniswapV3Action, ActionError> resolve(const user_action::Burn& burn, const ActionContext& pool) {
    const Ticks ticks =
        OMBRELIX_TRY(decimal_price_to_tick(burn.tick, pool.decimals0, pool.decimals1, pool.tick_spacing));
    const U128 liquidity = OMBRELIX_TRY(resolve_burn_amount(burn.amount, pool.decimals0, pool.decimals1, pool.state,
                                                            burn.from.value_or(pool.sender), ticks));
    return RawBurn{burn.from, prefix_tick(ticks), {liquidity}};
}

// A swap has no range. Its direction is read from the amount's zero_for_one. The amount is
// resolved before the limit, so when both are bad the amount's error is the one returned.
Result<RawUniswapV3Action, ActionError> resolve(const user_action::Swap& swap, const ActionContext& pool) {
    const I256 amount_specified = OMBRELIX_TRY(resolve_swap_amount(swap.amount, pool.decimals0, pool.decimals1));
    auto limit = OMBRELIX_TRY(resolve_swap_price_limit(swap.limit, pool.tick_spacing, pool.decimals0, pool.decimals1));
    return RawSwap{swap.from, swap.amount.zero_for_one(), {amount_specified}, std::move(limit)};
}

// Owed amounts come from the acting position as it stands before the action. With no such position
// both are zero, so a missing position does not fail at lookup; resolve_collect_amounts decides.
Result<RawUniswapV3Action, ActionError> resolve(const user_action::Collect& collect, const ActionContext& pool) {
    const Ticks ticks =
        OMBRELIX_TRY(decimal_price_to_tick(collect.tick, pool.decimals0, pool.decimals1, pool.tick_spacing));
    const Position* position = acting_position(pool, collect.from, ticks);
    const U128 owed0 = position ? position->tokens_owed.first : U128();
    const U128 owed1 = position ? position->tokens_owed.second : U128();
    AmountRequested requested =
        OMBRELIX_TRY(resolve_collect_amounts(collect.amount, pool.decimals0, pool.decimals1, owed0, owed1));
    return RawCollect{collect.from, prefix_tick(ticks), requested};
}

}  // namespace

// std::visit picks the resolve overload for the held alternative at compile time, so an
// alternative without a matching resolve overload fails to build.
Result<RawUniswapV3Action, ActionError> PyUniswapV3Action::to_raw_action(const ActionContext& pool) const {
    return std::visit([&](const auto& action) { return resolve(action, pool); }, *this);
}

// Overloaded supplies one lambda per alternative. The doubled braces in the format strings print
// literal braces, and debug_optional renders the absent optional fields.
std::string PyUniswapV3Action::debug_text() const {
    return std::visit(Overloaded{
                          [](const user_action::Mint& a) {
                              return fmt::format("Mint {{ from: {}, tick: {}, amount: {}, token_id: {} }}",
                                                 debug_optional(a.from), a.tick.debug_text(), a.amount.debug_text(),
                                                 debug_optional(a.token_id));
                          },
                          [](const user_action::Burn& a) {
                              return fmt::format("Burn {{ from: {}, tick: {}, amount: {} }}", debug_optional(a.from),
                                                 a.tick.debug_text(), a.amount.debug_text());
                          },
                          [](const user_action::Swap& a) {
                              return fmt::format("Swap {{ from: {}, limit: {}, amount: {} }}", debug_optional(a.from),
                                                 a.limit.debug_text(), a.amount.debug_text());
                          },
                          [](const user_action::Collect& a) {
                              return fmt::format("Collect {{ from: {}, tick: {}, amount: {} }}", debug_optional(a.from),
                                                 a.tick.debug_text(), a.amount.debug_text());
                          },
                      },
                      *this);
}

namespace user_action {
// The function-local static is built once, on first call, and the same description is returned
// after that. `from` and token_id are omitted when absent. tick and amount are flattened, so their
// keys sit directly in the args map rather than under a nested key.
const record::RecordDesc& describe(record::Tag<Mint>) {
    using M = user_action::Mint;
    static const auto desc = record::RecordBuilder<M>("Mint")
                                 .field("from", &M::from, record::skip_if_absent)
                                 .flatten(&M::tick)
                                 .flatten(&M::amount)
                                 .field("token_id", &M::token_id, record::skip_if_absent)
                                 .build();
    return desc;
}

// Same shape as Mint without token_id: optional `from`, then the flattened range and amount.
const record::RecordDesc& describe(record::Tag<Burn>) {
    using B = user_action::Burn;
    static const auto desc = record::RecordBuilder<B>("Burn")
                                 .field("from", &B::from, record::skip_if_absent)
                                 .flatten(&B::tick)
                                 .flatten(&B::amount)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Swap>) {
    using S = user_action::Swap;
    // The limit is flattened in the position a range holds in the other variants, ahead of the
    // amount.
    static const auto desc = record::RecordBuilder<S>("Swap")
                                 .field("from", &S::from, record::skip_if_absent)
                                 .flatten(&S::limit)
                                 .flatten(&S::amount)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Collect>) {
    using C = user_action::Collect;
    static const auto desc = record::RecordBuilder<C>("Collect")
                                 .field("from", &C::from, record::skip_if_absent)
                                 .flatten(&C::tick)
                                 .flatten(&C::amount)
                                 .build();
    return desc;
}
}  // namespace user_action

// The first string of each struct_variant is the value written under "name"; the second names the
// variant's record. adjacently_tagged keeps the tag and the arguments under separate keys.
const record::EnumDesc& describe(record::Tag<PyUniswapV3Action>) {
    static const auto desc = record::EnumBuilder<PyUniswapV3Action>("PyUniswapV3Action")
                                 .adjacently_tagged("name", "args")
                                 .struct_variant<user_action::Mint>("mint", "Mint")
                                 .struct_variant<user_action::Burn>("burn", "Burn")
                                 .struct_variant<user_action::Swap>("swap", "Swap")
                                 .struct_variant<user_action::Collect>("collect", "Collect")
                                 .build();
    return desc;
}

}  // namespace ombrelix::uniswap_v3
