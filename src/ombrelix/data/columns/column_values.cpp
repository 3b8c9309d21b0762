#include "ombrelix/data/columns/column_values.hpp"

namespace ombrelix::data {

num::Decimal fee_tier_decimal(std::uint32_t fee_millionths) {
    // A 32-bit mantissa at scale 6 always fits.
    return num::Decimal::from_parts(fee_millionths, 6, false).value().normalized();
}

}  // namespace ombrelix::data
