#pragma once
#include <ostream>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/num/decimal.hpp"

namespace ombrelix::num {

// gtest prints decimals in their debug form.
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.debug_string(); }

// A decimal from a text the test knows to be valid.
inline Decimal dec(std::string_view text) {
    auto r = Decimal::from_str(text);
    EXPECT_TRUE(r.ok()) << "not a decimal: " << text;
    return r.ok() ? *r : Decimal::nan();
}

}  // namespace ombrelix::num
