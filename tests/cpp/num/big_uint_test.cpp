#include <gtest/gtest.h>

#include "ombrelix/num/big_uint.hpp"

namespace ombrelix::num {
namespace {

TEST(BigUint, DigitsAndDecimalText) {
    struct Case {
        const char* decimal;
        std::vector<std::uint32_t> digits;
    };
    const Case cases[] = {
        {"0", {}},
        {"4294967296", {0, 1}},
        {"18446744073709551615", {4294967295u, 4294967295u}},
        {"18446744073709551616", {0, 0, 1}},
        {"1000000000000000000000000000000", {1073741824u, 1182068202u, 2670501072u, 12u}},
    };
    for (const Case& c : cases) {
        const BigUint v = *BigUint::parse(c.decimal);
        EXPECT_EQ(v.digits(), c.digits) << c.decimal;
        EXPECT_EQ(v.to_string(), c.decimal);
    }
    EXPECT_EQ(BigUint::from_digits({5, 0, 0}), BigUint(5));
    EXPECT_LT(BigUint(7), *BigUint::parse("4294967296"));
    EXPECT_FALSE(BigUint::parse("12a"));
}

}  // namespace
}  // namespace ombrelix::num
