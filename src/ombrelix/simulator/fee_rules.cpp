/*
 * Computes the fee of the two fee models. A gas fee is found in both double and decimal arithmetic
 * from the same gas price model, and both values are returned in one Fee. A constant fee returns
 * its stored amount unchanged.
 */
#include "ombrelix/simulator/fee_rules.hpp"

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::simulator {

double gas_price_gwei(const GasPriceModel& model) {
    // For EIP-1559 pricing the price is the base fee plus the tip: base 20 and tip 2 give 22 gwei.
    return std::visit(Overloaded{[](const ConstantGasPrice& p) { return p.gwei; },
                                 [](const Eip1559GasPrice& p) { return p.base_fee_gwei + p.priority_tip_gwei; }},
                      model);
}

namespace {

num::Decimal exact_gas_price_gwei(const GasPriceModel& model) {
    // Each double goes through from_f64 separately before the sum, so the decimal result avoids
    // the rounding of a double addition.
    return std::visit(Overloaded{[](const ConstantGasPrice& p) { return num::Decimal::from_f64(p.gwei); },
                                 [](const Eip1559GasPrice& p) {
                                     return num::Decimal::from_f64(p.base_fee_gwei) +
                                            num::Decimal::from_f64(p.priority_tip_gwei);
                                 }},
                      model);
}

// Only these two exact texts skip the USD conversion; "eth" is converted like any other token.
bool priced_in_ether(const core::TokenSymbol& token) { return token.text() == "ETH" || token.text() == "WETH"; }

}  // namespace

// Example: 20 gwei × 21000 gas × 1e-9 is 0.00042 ether, and × 2000 USD it is 0.84.
double GasFee::fee() const {
    // In this order, in doubles, so that a fee reads the same as the users' own arithmetic.
    const double ether = gas_price_gwei(gas_price_) * static_cast<double>(gas_units_) * 1e-9;
    if (priced_in_ether(fee_token_)) return ether;
    return ether * eth_usd_price_;
}

num::Decimal GasFee::exact_fee() const {
    // Built once on the first call and reused by every later one.
    static const num::Decimal kEtherPerGwei = *num::Decimal::from_parts(1, 9, false);
    const num::Decimal ether = exact_gas_price_gwei(gas_price_) * num::Decimal::from_u64(gas_units_) * kEtherPerGwei;
    if (priced_in_ether(fee_token_)) return ether;
    return ether * num::Decimal::from_f64(eth_usd_price_);
}

// Both arguments are ignored, so every request pays the same single fee.
std::optional<std::vector<Fee>> GasFee::fees(const TxRequest&, const SharedState&) const {
    return std::vector<Fee>{Fee{fee_token_, fee(), exact_fee()}};
}

std::optional<std::vector<Fee>> ConstantFee::fees(const TxRequest&, const SharedState&) const {
    // Carries no exact decimal, unlike the gas fee's Fee.
    return std::vector<Fee>{Fee{fee_token_, amount_}};
}

}  // namespace ombrelix::simulator
