// Charging the fees of a request that succeeded: each fee, in the model's order, is debited from the
// sender's wallet with the reason "fee", in whole smallest units of its token, rounded up from its decimal
// (the model's exact one, else the amount's shortest digits), at least one unit however small the fee. A fee
// of zero is nothing to charge. Any other fee that cannot be charged (not finite, negative, too large, a
// sender without a wallet or without metadata for the token, a balance that does not cover it) is not
// charged, and is logged and tallied with the failed transactions, so that the Python run warns of it.
#include <cmath>
#include <optional>
#include <string>

#include "ombrelix/simulator/float_texts.hpp"
#include "ombrelix/simulator/simulator.hpp"
#include "ombrelix/util/eip55.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::simulator {
namespace {

constexpr const char* kTarget = "simulator::simulator";

// `whole` tokens in whole smallest units of the token, or why it has none. A wallet holds only whole units,
// so a fraction of a unit is rounded up: the payer never pays less than the fee.
Result<num::Decimal, std::string> units_rounded_up(const num::Decimal& whole, std::uint8_t decimals) {
    static const std::string too_large = "the amount is more than a wallet can hold";
    const auto scale = num::Decimal::pow10(decimals);
    if (whole.is_nan() || !scale) return err(too_large);
    const auto units = whole.checked_mul(*scale);
    if (!units) return err(too_large);
    const num::Decimal cut = units->rescaled(0);
    if (cut == *units) return cut;
    const auto rounded_up = cut.checked_add(num::Decimal::from_u64(1));
    if (!rounded_up) return err(too_large);
    return *rounded_up;
}

// The units a fee other than zero debits from `wallet` (the sender's, null when it has none), or why it
// debits none.
Result<Amount, std::string> fee_amount(const Fee& fee, const Wallet* wallet) {
    if (!std::isfinite(fee.amount)) return err(std::string("the amount is not a finite number"));
    if (fee.amount < 0.0) return err(std::string("the amount is negative"));
    if (wallet == nullptr) return err(std::string("the sender has no wallet"));
    const auto metadata = wallet->tokens_metadata.find(fee.token);
    if (metadata == wallet->tokens_metadata.end()) {
        return err("the sender's wallet has no metadata for " + std::string(fee.token.text()));
    }
    const num::Decimal whole = fee.exact.value_or(num::Decimal::from_f64(fee.amount));
    const num::Decimal units = OMBRELIX_TRY(units_rounded_up(whole, metadata->second.decimals));
    // The amount is positive here, yet its decimal is zero when it lies below the decimal's resolution (1e-29
    // and smaller, or a product of small inputs): never less than the fee is one unit, not nothing.
    if (units.signum() <= 0) return Amount{num::Decimal::from_u64(1)};
    return Amount{units};
}

// Charges `fee` to `sender`, or says why it was not charged.
std::optional<std::string> charge_fee(SharedState& shared_state, const core::EthAddr& sender, const Fee& fee) {
    auto units = fee_amount(fee, shared_state.address_book().wallet(sender));
    if (!units.ok()) return std::move(units).error();
    auto charged = shared_state.transfer_from_with_reason(sender, fee.token, *units, "fee");
    if (charged.ok()) return std::nullopt;
    if (const auto* short_of = charged.error().as<WalletError::InsufficientBalances>()) {
        return "the balance of " + display_f64(short_of->available) + " " + std::string(fee.token.text()) +
               " cannot cover it";
    }
    return charged.error().text();
}

// The fee as it is charged: its exact decimal where the model computed one (0.84 USDC, not the double
// product's 0.8400000000000001), else the amount's shortest digits.
std::string fee_text(const Fee& fee) {
    const bool exact = fee.exact && !fee.exact->is_nan();
    return (exact ? fee.exact->normalized().to_string() : display_f64(fee.amount)) + " " +
           std::string(fee.token.text());
}

}  // namespace

void Simulator::charge_fees(std::uint64_t block, const core::EthAddr& sender, const std::vector<Fee>& fees) {
    for (const Fee& fee : fees) {
        if (fee.amount == 0.0) continue;
        const std::optional<std::string> reason = charge_fee(parts_.shared_state, sender, fee);
        if (!reason) continue;
        const std::string text = fee_text(fee);
        OMBRELIX_WARN(kTarget, "Fee of {} not charged to {}: {}", text, util::eip55_text(sender), *reason);
        failed_transactions_.uncharged_fees.add(
            block, [&] { return text + " from " + util::eip55_text(sender) + ": " + *reason; });
    }
}

}  // namespace ombrelix::simulator
