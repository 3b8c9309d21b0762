#include "ombrelix/simulator/fee_rules.hpp"

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::simulator {

double gas_price_gwei(const GasPriceModel& model) {
    return std::visit(Overloaded{[](const ConstantGasPrice& p) { return p.gwei; },
                                 [](const Eip1559GasPrice& p) { return p.base_fee_gwei + p.priority_tip_gwei; }},
                      model);
}

double GasFee::fee() const {
    // In this order, in doubles, so that a fee reads the same as the users' own arithmetic.
    const double ether = gas_price_gwei(gas_price_) * static_cast<double>(gas_units_) * 1e-9;
    const std::string_view token = fee_token_.text();
    if (token == "ETH" || token == "WETH") return ether;
    return ether * eth_usd_price_;
}

std::optional<std::vector<Fee>> GasFee::fees(const TxRequest&, const SharedState&) const {
    return std::vector<Fee>{Fee{fee_token_, fee()}};
}

std::optional<std::vector<Fee>> ConstantFee::fees(const TxRequest&, const SharedState&) const {
    return std::vector<Fee>{Fee{fee_token_, amount_}};
}

}  // namespace ombrelix::simulator
