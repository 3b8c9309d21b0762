// The fee rules: a gas fee in the fee token (in ether for "ETH" and "WETH", else times the ether price) and a
// constant fee; either is one pair whatever the request.
#include <gtest/gtest.h>

#include "ombrelix/simulator/fee_rules.hpp"
#include "simulator/simulator_fixture.hpp"

namespace ombrelix::simulator::testing {
namespace {

class FeeRules : public ::testing::Test {
protected:
    Simulator simulator = Simulator::setup(builder(0, 1)).value();
    TxRequest request{protocol_id("pool"), core::SharedStr("gen"), core::EthAddr{}, 0.0, nullptr};

    std::vector<std::pair<std::string, double>> fees(const FeeModel& model) {
        const std::optional<std::vector<Fee>> charged = model.fees(request, simulator.shared_state());
        std::vector<std::pair<std::string, double>> out;
        if (!charged) return out;
        for (const Fee& fee : *charged) out.emplace_back(std::string(fee.token.text()), fee.amount);
        return out;
    }
};

using Fees = std::vector<std::pair<std::string, double>>;

TEST_F(FeeRules, GasFeeIsPriceTimesUnitsInEtherThenInTheFeeToken) {
    struct Case {
        GasPriceModel price;
        std::string token;
        double fee;
    };
    const Case cases[] = {
        {ConstantGasPrice{20.0}, "USDC", 0.8400000000000001},
        {ConstantGasPrice{20.0}, "WETH", 0.00042},
        {ConstantGasPrice{20.0}, "ETH", 0.00042},
        {ConstantGasPrice{20.0}, "weth", 0.8400000000000001},  // the texts exactly
        {Eip1559GasPrice{30.0, 2.5}, "USDC", 1.3650000000000002},
    };
    for (const Case& c : cases) {
        const GasFee rule(c.price, token(c.token), 21000, 2000.0);
        EXPECT_EQ(fees(rule), (Fees{{c.token, c.fee}})) << c.token;
        EXPECT_EQ(fees(*rule.clone()), (Fees{{c.token, c.fee}})) << c.token;
    }
}

TEST_F(FeeRules, ConstantFeeIsItsAmount) {
    const ConstantFee rule(token("USDC"), 1.5);
    EXPECT_EQ(fees(rule), (Fees{{"USDC", 1.5}}));
    EXPECT_EQ(fees(*rule.clone()), (Fees{{"USDC", 1.5}}));
}

}  // namespace
}  // namespace ombrelix::simulator::testing
