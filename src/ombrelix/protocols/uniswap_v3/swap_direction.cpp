/*
 * Decides whether a transaction request is a swap on a native pool and in which direction.
 * swap_direction looks at a generic payload by its name and arguments; any other payload goes
 * through pool_action_in, and the typed action it finds is handed to the direction_of overload for
 * a user or a raw action. An action that is not a swap gives none. applicable_swap chains these
 * checks in order: a payload is present, it is a swap, it carries no limit when only unprotected
 * swaps count, and the protocol's state is a native pool's.
 */
#include "ombrelix/protocols/uniswap_v3/swap_direction.hpp"

#include "ombrelix/protocols/uniswap_v3/pool_action_payloads.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::protocols {
namespace {

std::optional<SwapDirection> generic_swap_direction(const simulator::GenericPayload& generic) {
    if (generic.name.text() != "raw_swap") return std::nullopt;
    const record::Value* zero_for_one = generic.arg("zero_for_one");
    // A missing or non-boolean flag gives none rather than a default direction.
    if (zero_for_one == nullptr || zero_for_one->kind() != record::Kind::Bool) return std::nullopt;
    const bool has_limit = generic.arg("sqrt_price_limit_x96") != nullptr;
    return SwapDirection{zero_for_one->as_bool(), has_limit};
}

std::optional<SwapDirection> direction_of(const uniswap_v3::PyUniswapV3Action& user) {
    const auto* swap = std::get_if<uniswap_v3::user_action::Swap>(&user);
    if (swap == nullptr) return std::nullopt;
    return SwapDirection{swap->amount.zero_for_one(), swap->limit.has_limit()};
}

std::optional<SwapDirection> direction_of(const uniswap_v3::RawUniswapV3Action& raw) {
    const auto* swap = std::get_if<uniswap_v3::RawSwap>(&raw);
    if (swap == nullptr) return std::nullopt;
    return SwapDirection{swap->zero_for_one, swap->sqrt_price_limit_x96.has_value()};
}

}  // namespace

std::optional<SwapDirection> swap_direction(const simulator::TxRequestPayload& payload) {
    // A generic payload never reaches pool_action_in: its answer here is final, and it is none
    // unless the name is "raw_swap".
    if (const auto* generic = payload.get_if<simulator::GenericPayload>()) return generic_swap_direction(*generic);
    const std::optional<PoolActionView> action = pool_action_in(payload);
    if (!action) return std::nullopt;
    // The view holds a pointer to the typed action; the lambda dereferences it so that the
    // direction_of overload for that action's type is picked.
    return std::visit([](const auto* typed) { return direction_of(*typed); }, *action);
}

std::optional<num::U160> native_pool_sqrt_price(const simulator::ProtocolStates& states,
                                                const core::IdentifierOrAddr& protocol) {
    const auto entry = states.find(protocol);
    if (entry == states.end()) return std::nullopt;
    // dynamic_cast yields null when the entry holds another protocol's state, and the result is
    // then none.
    const auto* pool = dynamic_cast<const simulator::ProtocolStateOf<uniswap_v3::UniswapV3State>*>(entry->second.get());
    if (pool == nullptr) return std::nullopt;
    return pool->state().slot0.sqrt_price_x96;
}

std::optional<bool> applicable_swap(bool apply_to_unprotected_only, const simulator::TxRequest& request,
                                    const simulator::ProtocolStates& states) {
    if (request.payload == nullptr) return std::nullopt;
    const auto direction = swap_direction(*request.payload);
    if (!direction) return std::nullopt;
    // With apply_to_unprotected_only true, a swap carrying a limit is skipped; with it false, the
    // limit is ignored and the swap still counts.
    if (direction->has_limit && apply_to_unprotected_only) return std::nullopt;
    // Only whether a price exists matters here; the price itself is dropped.
    if (!native_pool_sqrt_price(states, request.protocol)) return std::nullopt;
    return direction->zero_for_one;
}

}  // namespace ombrelix::protocols
