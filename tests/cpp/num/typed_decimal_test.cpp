/*
 * Checks that TypedDecimal refuses a serialized value whose unit tag differs from its marker type,
 * and names both units in the error. It also checks that serialization writes the marker's own
 * unit, and that the debug form shows the inner decimal and the marker type.
 */
#include <gtest/gtest.h>

#include "num/decimal_test_support.hpp"
#include "ombrelix/num/typed_decimal.hpp"

namespace ombrelix::num {
namespace {

TEST(TypedDecimal, UnitMustMatchTheSerializedTag) {
    const auto ok = TypedDecimal<Unscaled>::from_serialized({DecimalUnit::Unscaled, dec("5")});
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->inner, dec("5"));
    EXPECT_EQ(TypedDecimal<Unscaled>::from_serialized({DecimalUnit::Scaled, dec("5")}).error().text(),
              "expected Unscaled, found Scaled");
    EXPECT_EQ(TypedDecimal<Scaled>{dec("1.5")}.serialized().unit, DecimalUnit::Scaled);
}

TEST(TypedDecimal, DebugFormNamesTheMarker) {
    EXPECT_EQ(TypedDecimal<Unscaled>{dec("1.50")}.debug_string(),
              "TypedDecimal { inner: Normal(1.50), _marker: "
              "PhantomData<simulator::wallet::holdings_decimals::Unscaled> }");
}

}  // namespace
}  // namespace ombrelix::num
