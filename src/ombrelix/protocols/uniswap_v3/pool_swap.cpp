// The swap of a native pool for its owner: the state transition, the metrics hook, the settlement with
// the owner's wallet and the refresh of the positions the hook names.
#include <optional>

#include "ombrelix/protocols/uniswap_v3/pool_error_value.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_metrics_hook.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_transaction.hpp"
#include "ombrelix/protocols/uniswap_v3/wallet_settlement.hpp"
#include "ombrelix/uniswap_v3/metrics/swap_fee_tally.hpp"
#include "ombrelix/uniswap_v3/pool/modify_position.hpp"
#include "ombrelix/uniswap_v3/pool/swap.hpp"

namespace ombrelix::protocols {
namespace {

using num::I256;
using num::U128;

// A settled amount in 128 bits ("Uint conversion error: Value is too large for Uint<128>" beyond).
Result<U128, Error> settled_amount(const I256& amount) {
    return amount.unsigned_abs().narrow<128>().map_error([](num::ConversionError e) { return pool_error(e); });
}

// The owner first receives what the pool pays out (a negative amount), then pays what it owes (a positive
// one). Without a wallet nothing moves, but the amounts must still fit in 128 bits.
Result<void, Error> settle(PoolTransaction& tx, const core::EthAddr& owner, bool zero_for_one,
                           const uniswap_v3::SwapOutcome& outcome) {
    auto wallet = tx.shared.wallet_mut(owner);
    const I256& paid_out = zero_for_one ? outcome.amount1 : outcome.amount0;
    if (paid_out.is_negative()) {
        const U128 payout = OMBRELIX_TRY(settled_amount(paid_out));
        if (wallet) {
            const core::Pair<U128> amounts =
                zero_for_one ? core::Pair<U128>{U128(), payout} : core::Pair<U128>{payout, U128()};
            OMBRELIX_TRY(do_collect_wallet(*wallet, tx.pool, amounts));
        }
    }
    const I256 zero;
    const U128 payment0 = OMBRELIX_TRY(settled_amount(outcome.amount0.is_negative() ? zero : outcome.amount0));
    const U128 payment1 = OMBRELIX_TRY(settled_amount(outcome.amount1.is_negative() ? zero : outcome.amount1));
    return take_from_wallet(wallet, tx.pool, owner, {payment0, payment1});
}

// A zero-liquidity burn brings the position's tokens owed up to date; the collector then sees it.
Result<void, Error> refresh(PoolTransaction& tx, uniswap_v3::UniswapV3StateRef& state,
                            const PositionToRefresh& position, const TransactionNumeraire& numeraire) {
    const uniswap_v3::BurnResult burned =
        OMBRELIX_TRY(uniswap_v3::burn(state, tx.parameters, position.owner, position.range, U128(), tx.block_time)
                         .map_error(pool_error));
    const uniswap_v3::Position* now = state.get().positions.find_position(position.owner, position.range);
    return after_position_change(state, burned, false, now ? std::optional(*now) : std::nullopt, std::nullopt, tx.time,
                                 tx.block, numeraire);
}

}  // namespace

Result<void, Error> handle_swap(PoolTransaction& tx, const core::EthAddr& owner, const uniswap_v3::RawSwap& action) {
    std::optional<num::U160> limit;
    if (action.sqrt_price_limit_x96) limit = action.sqrt_price_limit_x96->value;
    const uniswap_v3::SwapRequest request{action.zero_for_one, action.amount_specified.value, limit};
    auto state = tx.state();
    uniswap_v3::SwapFeeTally fees(state.metrics(), state.get(), tx.parameters, request.zero_for_one);
    const uniswap_v3::SwapOutcome outcome =
        OMBRELIX_TRY(uniswap_v3::swap(state, tx.parameters, request, tx.block_time, &fees).map_error(pool_error));

    const uniswap_v3::SwapRequest as_run{request.zero_for_one, request.amount_specified, outcome.sqrt_price_limit_x96};
    const auto to_refresh = OMBRELIX_TRY(after_swap(state, as_run, outcome, fees, tx.time, tx.block));
    OMBRELIX_TRY(settle(tx, owner, request.zero_for_one, outcome));
    const TransactionNumeraire numeraire(tx.shared.spot_oracle, tx.pool.token.second, tx.time, tx.block);
    for (const PositionToRefresh& position : to_refresh) OMBRELIX_TRY(refresh(tx, state, position, numeraire));
    return {};
}

}  // namespace ombrelix::protocols
