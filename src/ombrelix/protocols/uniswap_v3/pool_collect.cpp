// The collect of a native pool: the owner's position pays what it is owed, up to the amounts requested,
// straight into the owner's wallet.
#include "ombrelix/protocols/uniswap_v3/pool_metrics_hook.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_transaction.hpp"
#include "ombrelix/protocols/uniswap_v3/wallet_settlement.hpp"
#include "ombrelix/uniswap_v3/pool/collect.hpp"

namespace ombrelix::protocols {

Result<void, Error> handle_collect(PoolTransaction& tx, const core::EthAddr& owner,
                                   const uniswap_v3::RawCollect& action) {
    auto wallet = tx.shared.wallet_mut(owner);
    if (!wallet) return {};
    const uniswap_v3::TickRange range{action.tick.tick_lower, action.tick.tick_upper};
    const core::Pair<num::U128> requested{action.amount_requested.amount_0_requested.value,
                                          action.amount_requested.amount_1_requested.value};
    auto state = tx.state();
    const auto collected = uniswap_v3::collect(state, owner, range, requested);
    if (!collected) return {};
    after_collect(state, *collected, owner, range);
    return do_collect_wallet(*wallet, tx.pool, *collected);
}

}  // namespace ombrelix::protocols
