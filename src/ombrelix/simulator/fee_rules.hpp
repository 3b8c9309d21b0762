#pragma once
// The two fee models a script chooses from: a gas fee (a gas price times the gas a request burns, turned into
// the fee token) and a constant fee. Either charges one amount of one token per request. Their forms (every
// double exact, the non-finite ones as texts):
//   GasFee: {"gas_units", "gas_price": {"Constant": {"gwei"}} | {"Eip1559": {"base_fee_gwei",
//            "priority_tip_gwei"}}, "eth_usd_price", "fee_token"}
//   ConstantFee: {"amount", "fee_token"}
#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>

#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/simulator/cost_models.hpp"

namespace ombrelix::simulator {

// A gas price in gwei: fixed, or an EIP-1559 base fee with a priority tip.
struct ConstantGasPrice {
    double gwei = 0.0;
    friend bool operator==(const ConstantGasPrice&, const ConstantGasPrice&) = default;
};
struct Eip1559GasPrice {
    double base_fee_gwei = 0.0;
    double priority_tip_gwei = 0.0;
    friend bool operator==(const Eip1559GasPrice&, const Eip1559GasPrice&) = default;
};
using GasPriceModel = std::variant<ConstantGasPrice, Eip1559GasPrice>;

// The price a request pays per unit of gas, in gwei.
double gas_price_gwei(const GasPriceModel& model);

// price × gas_units × 1e-9 ether, times eth_usd_price unless the fee token is "ETH" or "WETH" itself (the
// texts exactly: case matters). Its fee carries the exact decimal too (exact_fee), which the charge debits.
class GasFee final : public FeeModel {
public:
    GasFee(GasPriceModel gas_price, core::TokenSymbol fee_token, std::uint64_t gas_units, double eth_usd_price)
        : gas_price_(gas_price),
          fee_token_(std::move(fee_token)),
          gas_units_(gas_units),
          eth_usd_price_(eth_usd_price) {}

    std::unique_ptr<FeeModel> clone() const override { return std::make_unique<GasFee>(*this); }
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }
    std::optional<std::vector<Fee>> fees(const TxRequest& request, const SharedState& shared) const override;

    // The one fee, whatever the request.
    double fee() const;
    // The same fee in decimal arithmetic over each input's shortest digits (20.0 gwei is 20, 0.1 gwei is 0.1):
    // 0.84 where the double product gives 0.8400000000000001. NaN when an input has no decimal (not finite,
    // beyond the decimal's range) or the product does not fit.
    num::Decimal exact_fee() const;

    static constexpr std::string_view kTypeTag = "GasFee";

private:
    GasPriceModel gas_price_;
    core::TokenSymbol fee_token_;
    std::uint64_t gas_units_;
    double eth_usd_price_;
};

class ConstantFee final : public FeeModel {
public:
    ConstantFee(core::TokenSymbol fee_token, double amount) : fee_token_(std::move(fee_token)), amount_(amount) {}

    std::unique_ptr<FeeModel> clone() const override { return std::make_unique<ConstantFee>(*this); }
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }
    std::optional<std::vector<Fee>> fees(const TxRequest& request, const SharedState& shared) const override;

    static constexpr std::string_view kTypeTag = "ConstantFee";

private:
    core::TokenSymbol fee_token_;
    double amount_;
};

Result<std::unique_ptr<FeeModel>, record::ReadError> read_gas_fee(record::Reader& r);
Result<std::unique_ptr<FeeModel>, record::ReadError> read_constant_fee(record::Reader& r);

}  // namespace ombrelix::simulator
