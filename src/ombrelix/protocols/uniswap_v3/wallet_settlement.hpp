#pragma once
// Tokens moving between a pool and the wallet of an action's owner, in raw token units: wallets hold
// decimals of scale 0, whose 96-bit mantissa bounds what a transfer may carry.
#include <optional>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/wallet.hpp"

namespace ombrelix::protocols {

// Debits `amounts` (token0, token1) from the owner's wallet; an owner without a wallet pays nothing. An
// amount of 2^127 or more fails with "Uint conversion error: Value is too large for Int<128>". A balance
// that does not cover its amount (a token the wallet lacks counts as 0), or that has no value, fails with
// "Wallet <owner, EIP-55> (<token>) is depleted, needed <shortfall> more !", token0 tested first, the
// shortfall "NaN" when the balance (or an amount of 2^96 or more) has no value. Both balances are written
// only when both are covered.
Result<void, Error> take_from_wallet(simulator::SharedStateCtx& shared, const UniswapV3& pool,
                                     const core::EthAddr& owner, const core::Pair<num::U128>& amounts);
// The same with the owner's wallet, or none, already looked up.
Result<void, Error> take_from_wallet(std::optional<simulator::Wallet::Ref>& wallet, const UniswapV3& pool,
                                     const core::EthAddr& owner, const core::Pair<num::U128>& amounts);

// Credits `amounts` (token0, then token1) to `wallet` with the reason "UniswapV3 collect wallet", creating
// a missing holding, zero amounts included. An amount of 2^96 or more, which no balance can carry, fails
// with "Uint conversion error: Value is too large for Uint<96>" before anything is credited.
Result<void, Error> do_collect_wallet(simulator::Wallet::Ref& wallet, const UniswapV3& pool,
                                      const core::Pair<num::U128>& amounts);

}  // namespace ombrelix::protocols
