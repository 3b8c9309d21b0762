// The fee and gas-price classes. A fee token must be a token symbol: a refused one raises ValueError with
// the symbol's validation report (not the wallet error of the actor builder).
#include "bindings/docstrings.hpp"
#include "bindings/fee/fee_classes.hpp"

namespace ombrelix::bindings {
namespace {

using simulator::GasPriceModel;

py::Ref gas_price_object(GasPriceModel price) { return py::wrap(std::move(price)); }

py::Ref constant_gas_price(const py::Args& a) {
    return gas_price_object(simulator::ConstantGasPrice{a.get<double>(0)});
}

py::Ref eip1559_gas_price(const py::Args& a) {
    const double base_fee = a.get<double>(0);
    return gas_price_object(simulator::Eip1559GasPrice{base_fee, a.get<double>(1)});
}

// Argument i, "USDC" when left out, as a token symbol.
core::TokenSymbol fee_token(const py::Args& a, size_t i) {
    auto symbol = core::TokenSymbol::create(a.get_or<std::string>(i, "USDC"));
    if (!symbol) py::raise_value_error(symbol.error().text());
    return std::move(symbol).value();
}

py::Ref gas_fee(const py::Args& a) {
    const auto gas_units = a.get<std::uint64_t>(0);
    const GasPriceModel gas_price = *a.get<py::Borrowed<GasPriceModel>>(1);
    const double eth_usd_price = a.get<double>(2);
    return py::wrap(
        PyFeeModel{std::make_shared<simulator::GasFee>(gas_price, fee_token(a, 3), gas_units, eth_usd_price)});
}

py::Ref constant_fee(const py::Args& a) {
    const double amount = a.get<double>(0);
    return py::wrap(PyFeeModel{std::make_shared<simulator::ConstantFee>(fee_token(a, 1), amount)});
}

py::ClassDef fee_class(const Doc& doc, const char* native_path) {
    py::ClassDef def = documented_class(doc, "ombrelix.fee", native_path);
    def.frozen = true;
    return def;
}

}  // namespace

}  // namespace ombrelix::bindings

namespace ombrelix::py {

using namespace bindings;

template <>
ClassDef class_def<simulator::GasPriceModel>() {
    ClassDef def = fee_class(docs::fee::GasPriceModel, "ombrelix::fee::GasPriceModel");
    def.methods = {documented_static<&constant_gas_price>(docs::GasPriceModel::constant),
                   documented_static<&eip1559_gas_price>(docs::GasPriceModel::eip1559)};
    return def;
}

template <>
ClassDef class_def<PyFeeModel>() {
    ClassDef def = fee_class(docs::fee::FeeModel, "ombrelix::fee::FeeModel");
    def.methods = {documented_static<&gas_fee>(docs::FeeModel::gas),
                   documented_static<&constant_fee>(docs::FeeModel::constant)};
    return def;
}

}  // namespace ombrelix::py
