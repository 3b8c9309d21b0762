#pragma once
// A scenario replayed in a shared state: the pool's state there, and the wallet of the owner of every
// position, which holds 2^95 of each token before each operation (a wallet's balance cannot hold twice
// that, so replays end before an amount of 2^95).
#include <string>
#include <vector>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::oracle {

inline num::Decimal owner_holding() { return *num::Decimal::from_str("39614081257132168796771975168"); }  // 2^95

inline void reset_owner_wallet(simulator::SharedState& shared, const core::EthAddr& owner,
                               const core::Pair<core::TokenSymbol>& tokens) {
    simulator::Wallet wallet = *shared.address_book().wallet(owner);
    wallet.holdings.insert_or_assign(tokens.first, simulator::Amount{owner_holding()});
    wallet.holdings.insert_or_assign(tokens.second, simulator::Amount{owner_holding()});
    shared.insert_wallet(owner, std::move(wallet));
}

// The wallet's balances less 2^95, as decimal texts: what the operation credited (negative: took).
inline std::vector<std::string> owner_moves(const simulator::SharedState& shared, const core::EthAddr& owner,
                                            const core::Pair<core::TokenSymbol>& tokens) {
    const simulator::Wallet& wallet = *shared.address_book().wallet(owner);
    return {(wallet.balance(tokens.first).inner - owner_holding()).to_string(),
            (wallet.balance(tokens.second).inner - owner_holding()).to_string()};
}

inline const uniswap_v3::UniswapV3State& pool_state(const simulator::SharedState& shared,
                                                    const core::IdentifierOrAddr& pool) {
    return shared.as_ref().get_protocol<uniswap_v3::UniswapV3State>(pool);
}

}  // namespace ombrelix::oracle
