/*
 * Reads an AmountConfig field through a described record and pins the debug text each JSON form
 * yields. Spellings of NaN, underscored text, integers and doubles must all read, a double too
 * large to hold reads as NaN instead of failing, and booleans, null and comma text are refused
 * with the Decimal message.
 */
#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/num/amount_config.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::num {
namespace {

struct CommonParams {
    AmountConfig gas_fee;
};

// The descriptor is a function-local static, so it is built once on first use and the same
// reference is returned afterwards. Marking gas_fee as defaulted is what lets the empty object {}
// read as Normal(0) instead of failing on a missing field.
const record::RecordDesc& describe(record::Tag<CommonParams>) {
    static const auto desc = record::RecordBuilder<CommonParams>("CommonParams")
                                 .field("gas_fee", &CommonParams::gas_fee, record::defaulted)
                                 .build();
    return desc;
}

TEST(AmountConfig, ReadsEveryWrittenForm) {
    struct Case {
        std::string_view json;
        std::string_view debug;
    } cases[] = {
        {R"({"gas_fee": "NaN"})", "AmountConfig(NaN)"},   {R"({"gas_fee": "nan"})", "AmountConfig(NaN)"},
        {R"({"gas_fee": "NAN"})", "AmountConfig(NaN)"},   {R"({"gas_fee": "1_000.5"})", "AmountConfig(Normal(1000.5))"},
        {R"({"gas_fee": 3})", "AmountConfig(Normal(3))"}, {R"({"gas_fee": 0.25})", "AmountConfig(Normal(0.25))"},
        {R"({"gas_fee": 1e300})", "AmountConfig(NaN)"},   {R"({})", "AmountConfig(Normal(0))"},
    };
    // ASSERT_TRUE stops the whole test at the first unreadable case. The streamed r.error() is
    // only evaluated when the assertion fails, which is exactly when r holds no value.
    for (const auto& c : cases) {
        const auto r = record::from_json<CommonParams>(c.json);
        ASSERT_TRUE(r.ok()) << c.json << ": " << r.error().text();
        EXPECT_EQ(r->gas_fee.debug_string(), c.debug) << c.json;
    }
}

TEST(AmountConfig, RefusesWhatIsNoAmount) {
    const auto boolean = record::from_json<CommonParams>(R"({"gas_fee": true})");
    ASSERT_FALSE(boolean.ok());
    EXPECT_EQ(boolean.error().message,
              "invalid type: boolean `true`, expected a Decimal type representing a fixed-point number");
    const auto null = record::from_json<CommonParams>(R"({"gas_fee": null})");
    ASSERT_FALSE(null.ok());
    EXPECT_EQ(null.error().message, "invalid type: null, expected a Decimal type representing a fixed-point number");
    const auto text = record::from_json<CommonParams>(R"({"gas_fee": "1,5"})");
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().message,
              "invalid value: string \"1,5\", expected a Decimal type representing a fixed-point number");
}

// An infinite double has no Decimal form, so from_value gives an ok result holding NaN, and to_f64
// carries that NaN back out. Writing keeps the scale: 2.50 is emitted as the quoted text "2.50",
// not as the number 2.5.
TEST(AmountConfig, InfinityIsNanAndDoublesAreNearest) {
    const record::Value inf = record::Value::f64(INFINITY);
    const auto r = record::from_value<AmountConfig>(inf);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->value.is_nan());
    EXPECT_TRUE(std::isnan(r->to_f64()));
    EXPECT_EQ(AmountConfig{*Decimal::from_str("1.5")}.to_f64(), 1.5);
    EXPECT_EQ(record::to_json(AmountConfig{*Decimal::from_str("2.50")}).value(), "\"2.50\"");
}

}  // namespace
}  // namespace ombrelix::num
