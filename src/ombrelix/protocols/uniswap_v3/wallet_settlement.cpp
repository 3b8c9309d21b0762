/*
 * Moves amounts of a pool's two tokens into and out of an owner's wallet. Amounts arrive as
 * 128-bit unsigned integers, and `wallet_amount` turns them into scale-0 decimals, refusing
 * anything from 2^96 on. `take_from_wallet` computes both new balances before writing either, so a
 * failed debit leaves the wallet as it was. `do_collect_wallet` converts both credits before
 * crediting anything.
 */
#include "ombrelix/protocols/uniswap_v3/wallet_settlement.hpp"

#include <optional>
#include <string>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_error_value.hpp"
#include "ombrelix/util/eip55.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::protocols {
namespace {

using num::Decimal;
using num::U128;
using simulator::Amount;

constexpr const char* kTarget = "uniswap_v3_native::protocol";
// The bound `wallet_amount` enforces and the width named in `do_collect_wallet`'s too-large error.
constexpr unsigned kWalletBits = 96;  // a wallet amount's mantissa

// The amount as a wallet amount (scale 0), none from 2^96 on.
std::optional<Decimal> wallet_amount(const U128& amount) {
    // For example, 2^96 - 1 converts and 2^96 gives none.
    if (amount >= U128::power_of_two(kWalletBits)) return std::nullopt;
    // Joins the high limb (1) and low limb (0) into one native 128-bit mantissa.
    const auto mantissa = (static_cast<unsigned __int128>(amount.limb(1)) << 64) | amount.limb(0);
    return Decimal::from_parts(mantissa, 0, false);
}

// holding - amount, or NaN when either has no value or the difference leaves the decimal's range.
Decimal balance_after(const Decimal& holding, const U128& amount) {
    const std::optional<Decimal> debit = wallet_amount(amount);
    // A NaN holding, or an amount that cannot convert, yields NaN, which `covered` then rejects.
    if (!debit || holding.is_nan()) return Decimal::nan();
    // A subtraction that leaves the decimal's range also becomes NaN instead of failing.
    return holding.checked_sub(*debit).value_or(Decimal::nan());
}

Error depleted(const core::EthAddr& owner, const core::TokenSymbol& token, const Decimal& balance) {
    // The shortfall is 0 - balance; for example, a holding of 75 debited 100 leaves -25 and
    // reports "needed 25 more".
    const std::string shortfall = balance.is_nan() ? "NaN" : (Decimal() - balance).to_string();
    return Error("Wallet " + util::eip55_text(owner) + " (" + std::string(token.text()) + ") is depleted, needed " +
                 shortfall + " more !");
}

// Zero counts as covered, so debiting a holding exactly to zero succeeds.
bool covered(const Decimal& balance) { return !balance.is_nan() && !(balance < Decimal()); }

// Pair(3, 0).
std::string pair_debug(const core::Pair<U128>& amounts) {
    return "Pair(" + amounts.first.to_string() + ", " + amounts.second.to_string() + ")";
}

}  // namespace

Result<void, Error> take_from_wallet(simulator::SharedStateCtx& shared, const UniswapV3& pool,
                                     const core::EthAddr& owner, const core::Pair<U128>& amounts) {
    auto wallet = shared.wallet_mut(owner);
    return take_from_wallet(wallet, pool, owner, amounts);
}

Result<void, Error> take_from_wallet(std::optional<simulator::Wallet::Ref>& wallet, const UniswapV3& pool,
                                     const core::EthAddr& owner, const core::Pair<U128>& amounts) {
    // With no wallet, nothing is debited and the call succeeds.
    if (!wallet) return {};
    // Amounts in [2^96, 2^127) pass this check but fail conversion in `balance_after`. They are
    // then reported as depleted with shortfall "NaN".
    const U128 debit_limit = U128::power_of_two(127);
    if (amounts.first >= debit_limit || amounts.second >= debit_limit) return err(too_large_for(128, true));

    const Decimal balance0 = balance_after(wallet->get().balance(pool.token.first).inner, amounts.first);
    const Decimal balance1 = balance_after(wallet->get().balance(pool.token.second).inner, amounts.second);
    // Token0 is tested first, so when both fall short only token0's error is returned.
    if (!covered(balance0)) return err(depleted(owner, pool.token.first, balance0));
    if (!covered(balance1)) return err(depleted(owner, pool.token.second, balance1));
    // Reached only when both balances are covered, so either both are written or neither is.
    simulator::Wallet::set_value(*wallet, pool.token.first, Amount{balance0});
    simulator::Wallet::set_value(*wallet, pool.token.second, Amount{balance1});
    return {};
}

Result<void, Error> do_collect_wallet(simulator::Wallet::Ref& wallet, const UniswapV3& pool,
                                      const core::Pair<U128>& amounts) {
    OMBRELIX_DEBUG(kTarget, "UniswapV3::do_collect_wallet, amount: {}", pair_debug(amounts));
    const std::optional<Decimal> credit0 = wallet_amount(amounts.first);
    const std::optional<Decimal> credit1 = wallet_amount(amounts.second);
    // Both amounts are converted up front, so a too-large token1 stops the call before token0 is
    // credited.
    if (!credit0 || !credit1) return err(too_large_for(kWalletBits));
    for (const auto& [token, credit] :
         {std::pair{&pool.token.first, *credit0}, std::pair{&pool.token.second, *credit1}}) {
        auto credited = simulator::Wallet::collect_into(wallet, *token, Amount{credit}, "UniswapV3 collect wallet");
        // A failed credit returns its text. If token1 fails here, token0 has already been
        // credited.
        if (!credited.ok()) return err(Error(credited.error().text()));
    }
    return {};
}

}  // namespace ombrelix::protocols
