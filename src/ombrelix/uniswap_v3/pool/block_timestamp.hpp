#pragma once
// The block time as the pool keeps it: whole Unix seconds in 32 bits.
#include <cstdint>
#include <limits>

#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

// Seconds since 1970-01-01T00:00:00 UTC narrowed to 32 bits: a time before 1970 or after 2106 is refused
// ("Uint conversion error: Negative values cannot be represented as Uint<32>" / "... too large ...").
inline Result<std::uint32_t, PoolError> block_timestamp(std::int64_t unix_seconds) {
    using Reason = num::ConversionError::Reason;
    if (unix_seconds < 0) return err(num::ConversionError{Reason::Negative, 32});
    if (unix_seconds > std::int64_t(std::numeric_limits<std::uint32_t>::max())) {
        return err(num::ConversionError{Reason::TooLarge, 32});
    }
    return static_cast<std::uint32_t>(unix_seconds);
}

}  // namespace ombrelix::uniswap_v3
