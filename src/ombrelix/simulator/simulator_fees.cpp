// Charging the fees of a request that succeeded: each fee, in the model's order, is debited from the
// sender's wallet with the reason "fee". Fees of zero or less, senders without a wallet and tokens without
// metadata are skipped silently; a fee is debited in whole smallest units of its token, rounded up from its
// decimal (the model's exact one, else the amount's shortest digits), at least one unit however small the fee.
// A fee that has no such amount (not finite, too large) or that the balance does not cover is not charged
// and is reported.
#include <cmath>

#include "ombrelix/simulator/float_texts.hpp"
#include "ombrelix/simulator/simulator.hpp"
#include "ombrelix/util/eip55.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::simulator {
namespace {

// `whole` tokens in whole smallest units of the token, or why it has none. A wallet holds only whole units,
// so a fraction of a unit is rounded up: the payer never pays less than the fee.
Result<num::Decimal, std::string> units_rounded_up(const num::Decimal& whole, std::uint8_t decimals) {
    const auto scale = num::Decimal::pow10(decimals);
    if (whole.is_nan() || !scale) return err(std::string("more than a wallet can hold"));
    const auto units = whole.checked_mul(*scale);
    if (!units) return err(std::string("more than a wallet can hold"));
    const num::Decimal cut = units->rescaled(0);
    if (cut == *units) return cut;
    const auto rounded_up = cut.checked_add(num::Decimal::from_u64(1));
    if (!rounded_up) return err(std::string("more than a wallet can hold"));
    return *rounded_up;
}

// The units a positive fee debits, or why it debits none.
Result<Amount, std::string> fee_amount(const Fee& fee, std::uint8_t decimals) {
    if (!std::isfinite(fee.amount)) return err(std::string("not a finite number"));
    const num::Decimal whole = fee.exact.value_or(num::Decimal::from_f64(fee.amount));
    const num::Decimal units = OMBRELIX_TRY(units_rounded_up(whole, decimals));
    // The amount is positive here, yet its decimal is zero when it lies below the decimal's resolution (1e-29
    // and smaller, or a product of small inputs): never less than the fee is one unit, not nothing.
    if (units.signum() <= 0) return Amount{num::Decimal::from_u64(1)};
    return Amount{units};
}

}  // namespace

void Simulator::charge_fees(const core::EthAddr& sender, const std::vector<Fee>& fees) {
    for (const Fee& fee : fees) {
        if (fee.amount <= 0.0) continue;  // NaN is not skipped here: it is reported below
        const Wallet* wallet = shared_state_.address_book().wallet(sender);
        if (wallet == nullptr) continue;
        const auto metadata = wallet->tokens_metadata.find(fee.token);
        if (metadata == wallet->tokens_metadata.end()) continue;

        auto units = fee_amount(fee, metadata->second.decimals);
        std::string reason;
        if (!units.ok()) {
            reason = std::move(units).error();
        } else if (!shared_state_.transfer_from_with_reason(sender, fee.token, *units, "fee").ok()) {
            reason = "balance too low";
        } else {
            continue;
        }
        OMBRELIX_WARN("simulator::simulator", "Fee of {} {} not charged to {}: {}", display_f64(fee.amount),
                      fee.token.text(), util::eip55_text(sender), reason);
    }
}

}  // namespace ombrelix::simulator
