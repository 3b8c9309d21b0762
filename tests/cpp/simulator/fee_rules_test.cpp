// The fee rules: a gas fee in the fee token (in ether for "ETH" and "WETH", else times the ether price), as a
// double and as the exact decimal of its inputs' digits, and a constant fee; either is one fee whatever the
// request.
#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "ombrelix/simulator/fee_rules.hpp"
#include "simulator/simulator_fixture.hpp"

namespace ombrelix::simulator::testing {
namespace {

using Fees = std::vector<std::tuple<std::string, double, std::optional<num::Decimal>>>;

class FeeRules : public ::testing::Test {
protected:
    Simulator simulator = Simulator::setup(builder(0, 1)).value();
    TxRequest request{protocol_id("pool"), core::SharedStr("gen"), core::EthAddr{}, 0.0, nullptr};

    Fees fees(const FeeModel& model) {
        const std::optional<std::vector<Fee>> charged = model.fees(request, simulator.shared_state());
        Fees out;
        if (!charged) return out;
        for (const Fee& fee : *charged) out.emplace_back(std::string(fee.token.text()), fee.amount, fee.exact);
        return out;
    }
};

TEST_F(FeeRules, GasFeeIsPriceTimesUnitsInEtherThenInTheFeeToken) {
    struct Case {
        GasPriceModel price;
        std::string token;
        double fee;
        std::string_view exact;  // the inputs' shortest digits multiplied in decimal
    };
    const Case cases[] = {
        {ConstantGasPrice{20.0}, "USDC", 0.8400000000000001, "0.84"},
        {ConstantGasPrice{20.0}, "WETH", 0.00042, "0.00042"},
        {ConstantGasPrice{20.0}, "ETH", 0.00042, "0.00042"},
        {ConstantGasPrice{20.0}, "weth", 0.8400000000000001, "0.84"},  // the texts exactly
        {Eip1559GasPrice{30.0, 2.5}, "USDC", 1.3650000000000002, "1.365"},
        {Eip1559GasPrice{0.1, 0.2}, "WETH", 6.3000000000000015e-06, "0.0000063"},
    };
    for (const Case& c : cases) {
        const GasFee rule(c.price, token(c.token), 21000, 2000.0);
        const Fees expected{{c.token, c.fee, dec(c.exact)}};
        EXPECT_EQ(fees(rule), expected) << c.token;
        EXPECT_EQ(fees(*rule.clone()), expected) << c.token;
    }
}

TEST_F(FeeRules, AGasFeeWithoutDecimalInputsHasNoExactFee) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(GasFee(ConstantGasPrice{nan}, token("WETH"), 21000, 2000.0).exact_fee().is_nan());
    EXPECT_TRUE(GasFee(Eip1559GasPrice{30.0, inf}, token("WETH"), 21000, 2000.0).exact_fee().is_nan());
    EXPECT_TRUE(GasFee(ConstantGasPrice{20.0}, token("USDC"), 21000, 1e300).exact_fee().is_nan());
    // Beyond the decimal's 96 bits only once multiplied.
    EXPECT_TRUE(GasFee(ConstantGasPrice{1e20}, token("USDC"), 21000, 1e20).exact_fee().is_nan());
}

TEST_F(FeeRules, ConstantFeeIsItsAmount) {
    const ConstantFee rule(token("USDC"), 1.5);
    EXPECT_EQ(fees(rule), (Fees{{"USDC", 1.5, std::nullopt}}));
    EXPECT_EQ(fees(*rule.clone()), (Fees{{"USDC", 1.5, std::nullopt}}));
}

}  // namespace
}  // namespace ombrelix::simulator::testing
