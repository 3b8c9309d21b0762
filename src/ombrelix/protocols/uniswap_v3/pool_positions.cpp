// Mints and burns of a native pool for their owner. Only an owner with a wallet owns a position; a mint
// takes its tokens from that wallet after the state update, a burn leaves what it withdraws in the
// position's tokens owed until a collect.
#include <optional>

#include "ombrelix/protocols/uniswap_v3/pool_error_value.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_metrics_hook.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_transaction.hpp"
#include "ombrelix/protocols/uniswap_v3/wallet_settlement.hpp"
#include "ombrelix/uniswap_v3/pool/modify_position.hpp"

namespace ombrelix::protocols {
namespace {

using num::U128;
using uniswap_v3::TickRange;

TickRange range_of(const uniswap_v3::PrefixTick& tick) { return {tick.tick_lower, tick.tick_upper}; }

std::optional<core::EthAddr> position_owner(const PoolTransaction& tx, const core::EthAddr& owner) {
    if (tx.has_wallet(owner)) return owner;
    return std::nullopt;
}

std::optional<uniswap_v3::Position> position_after(const uniswap_v3::UniswapV3StateRef& state,
                                                   const std::optional<core::EthAddr>& owner, const TickRange& range) {
    if (!owner) return std::nullopt;
    const uniswap_v3::Position* position = state.get().positions.find_position(*owner, range);
    return position ? std::optional(*position) : std::nullopt;
}

Result<U128, Error> owed_to_pool(const num::U256& amount) {
    return amount.narrow<128>().map_error([](num::ConversionError e) { return pool_error(e); });
}

}  // namespace

Result<void, Error> handle_mint(PoolTransaction& tx, const core::EthAddr& owner, const uniswap_v3::RawMint& action) {
    const TickRange range = range_of(action.tick);
    const std::optional<core::EthAddr> position_holder = position_owner(tx, owner);
    auto state = tx.state();
    const auto minted =
        OMBRELIX_TRY(uniswap_v3::mint(state, tx.parameters, position_holder, range, action.amount.value, tx.block_time)
                         .map_error(pool_error));
    if (!minted) return {};  // a zero amount, as when a user's minimums were not met
    const uniswap_v3::MintResult& result = *minted;
    OMBRELIX_TRY(after_position_change(state, result, true, position_after(state, position_holder, range),
                                       action.token_id, tx.time, tx.block, tx.pool.token.second,
                                       tx.shared.spot_oracle));
    const U128 amount0 = OMBRELIX_TRY(owed_to_pool(result.amount0));
    const U128 amount1 = OMBRELIX_TRY(owed_to_pool(result.amount1));
    return take_from_wallet(tx.shared, tx.pool, owner, {amount0, amount1});
}

Result<void, Error> handle_burn(PoolTransaction& tx, const core::EthAddr& owner, const uniswap_v3::RawBurn& action) {
    const TickRange range = range_of(action.tick);
    // A zero amount still burns: it brings the position's tokens owed up to date.
    const std::optional<core::EthAddr> position_holder = position_owner(tx, owner);
    auto state = tx.state();
    const uniswap_v3::BurnResult burned =
        OMBRELIX_TRY(uniswap_v3::burn(state, tx.parameters, position_holder, range, action.amount.value, tx.block_time)
                         .map_error(pool_error));
    return after_position_change(state, burned, false, position_after(state, position_holder, range), std::nullopt,
                                 tx.time, tx.block, tx.pool.token.second, tx.shared.spot_oracle);
}

}  // namespace ombrelix::protocols
