// The saved forms of the fee and execution-cost models: each built-in member under its type tag, its doubles
// exact (a NaN or an infinity a user gave comes back as it was), and what their readers refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ombrelix/protocols/uniswap_v3/execution_cost.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/cost_estimators.hpp"
#include "ombrelix/simulator/cost_model_families.hpp"
#include "ombrelix/simulator/fee_rules.hpp"
#include "simulator/engine_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using testing::token;

// Non-finite values, which the saved form carries as the strings "NaN", "inf" and "-inf".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

template <class Codec, class Member>
std::string text_of(const std::unique_ptr<Member>& member) {
    std::string out;
    record::JsonWriter w(out);
    Codec::write(w, member);
    return out;
}

// The member read from `text` and written again, or the reader's error.
template <class Codec, class Member>
std::string read_and_written(std::string_view text) {
    record::JsonTextReader r(text);
    std::unique_ptr<Member> member;
    auto read = Codec::read(r, member);
    // The error text is returned on failure, so round trips and refusals compare as one string.
    if (!read.ok()) return read.error().text();
    return text_of<Codec>(member);
}

// Every gas case pays in USDC for 21000 gas units; only the price model and the ether price vary.
std::unique_ptr<FeeModel> gas(GasPriceModel price, double eth_usd_price) {
    return std::make_unique<GasFee>(price, token("USDC"), 21000, eth_usd_price);
}

TEST(CostModelForms, FeeModelsWriteTheirFormsAndReadBackExactly) {
    // 0.1 + 0.2 is written with every digit needed to read back as the same double, -0.0 keeps its
    // sign, and 5e-324 is the smallest subnormal. GasFee's keys follow a fixed order, not its
    // constructor's argument order.
    const struct {
        std::unique_ptr<FeeModel> model;
        std::string text;
    } cases[] = {
        {std::make_unique<ConstantFee>(token("USDC"), 6.0), R"({"ConstantFee":{"amount":6.0,"fee_token":"USDC"}})"},
        {std::make_unique<ConstantFee>(token("WETH"), 0.1 + 0.2),
         R"({"ConstantFee":{"amount":0.30000000000000004,"fee_token":"WETH"}})"},
        {std::make_unique<ConstantFee>(token("USDC"), kNaN), R"({"ConstantFee":{"amount":"NaN","fee_token":"USDC"}})"},
        {std::make_unique<ConstantFee>(token("USDC"), -kInf),
         R"({"ConstantFee":{"amount":"-inf","fee_token":"USDC"}})"},
        {std::make_unique<ConstantFee>(token("USDC"), -0.0), R"({"ConstantFee":{"amount":-0.0,"fee_token":"USDC"}})"},
        {gas(ConstantGasPrice{20.0}, 2000.5),
         R"({"GasFee":{"gas_units":21000,"gas_price":{"Constant":{"gwei":20.0}},"eth_usd_price":2000.5,"fee_token":"USDC"}})"},
        {gas(Eip1559GasPrice{kInf, 5e-324}, kNaN),
         R"({"GasFee":{"gas_units":21000,"gas_price":{"Eip1559":{"base_fee_gwei":"inf","priority_tip_gwei":5e-324}},)"
         R"("eth_usd_price":"NaN","fee_token":"USDC"}})"},
    };
    // Each case is checked both ways: writing gives the text, and reading that text then writing
    // again gives it back unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(text_of<TaggedFeeModel>(c.model), c.text);
        EXPECT_EQ((read_and_written<TaggedFeeModel, FeeModel>(c.text)), c.text);
    }
    // The fee a model read back computes is the original's, a non-finite one included.
    const std::string infinite = text_of<TaggedFeeModel>(gas(Eip1559GasPrice{kInf, 1.0}, 2000.0));
    record::JsonTextReader r(infinite);
    std::unique_ptr<FeeModel> restored;
    auto read = TaggedFeeModel::read(r, restored);
    ASSERT_TRUE(read.ok()) << read.error().text();
    // dynamic_cast on a reference throws if the read model is not a GasFee, which fails the test.
    EXPECT_EQ(dynamic_cast<const GasFee&>(*restored).fee(), kInf);
}

TEST(CostModelForms, ExecutionCostModelsWriteTheirFormsAndReadBackExactly) {
    // A -inf deviation and a transformer with apply_to_unprotected_only false, saved as estimator
    // and transformer under their type tags.
    const ExecutionCostModel model(
        std::make_unique<ConstantDeviationEstimator>(-kInf),
        std::make_unique<protocols::NativeCostTransformer>(protocols::UniswapV3NativeTxTransformer{false}));
    std::string out;
    record::JsonWriter w(out);
    ExecutionCostModelForm::write(w, model);
    EXPECT_EQ(out, R"({"estimator":{"ConstantDeviationEstimator":{"deviation":"-inf"}},)"
                   R"("transformer":{"UniswapV3NativeTxTransformer":{"apply_to_unprotected_only":false}}})");
    record::JsonTextReader r(out);
    auto read = ExecutionCostModelForm::read(r, record::Tag<ExecutionCostModel>{});
    ASSERT_TRUE(read.ok()) << read.error().text();
    // The read model keeps -inf and the false setting, checked on the concrete types behind its
    // pointers.
    EXPECT_EQ(dynamic_cast<const ConstantDeviationEstimator&>(*read->estimator).deviation(), -kInf);
    EXPECT_FALSE(
        dynamic_cast<const protocols::NativeCostTransformer&>(*read->transformer).settings().apply_to_unprotected_only);
}

TEST(CostModelForms, ReadersRefuseWhatNoModelWrites) {
    // Lowercase nan and null are refused for a double, a missing field is named, and an unknown
    // tag lists the accepted ones; each error ends with the line and column where reading stopped.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"ConstantFee":{"amount":"nan","fee_token":"USDC"}})",
         R"(invalid value: string "nan", expected a number or "NaN", "inf" or "-inf" at line 1 column 30)"},
        {R"({"ConstantFee":{"amount":null,"fee_token":"USDC"}})",
         R"(invalid type: null, expected a number or "NaN", "inf" or "-inf" at line 1 column 29)"},
        {R"({"ConstantFee":{"amount":1.0}})", "missing field `fee_token` at line 1 column 29"},
        {R"({"PythonFee":{}})", "unknown variant `PythonFee`, expected `ConstantFee` or `GasFee` at line 1 column 12"},
        {R"({"GasFee":{"gas_units":1,"gas_price":{"Fixed":{"gwei":1.0}},"eth_usd_price":1.0,"fee_token":"USDC"}})",
         "unknown variant `Fixed`, expected `Constant` or `Eip1559` at line 1 column 45"},
    };
    for (const auto& c : cases) EXPECT_EQ((read_and_written<TaggedFeeModel, FeeModel>(c.text)), c.error) << c.text;
}

}  // namespace
}  // namespace ombrelix::simulator
