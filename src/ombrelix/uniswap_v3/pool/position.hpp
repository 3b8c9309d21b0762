#pragma once
// A liquidity position, found by owner and then by its tick range.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "ombrelix/core/pair.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {

struct TickRange {
    std::int32_t lower = 0;  // i24
    std::int32_t upper = 0;  // i24

    // Whether a pool at `tick` is within the range: the lower tick counts, the upper does not.
    bool holds(std::int32_t tick) const { return lower <= tick && tick < upper; }

    std::string debug_text() const;

    friend bool operator==(const TickRange&, const TickRange&) = default;
    friend auto operator<=>(const TickRange&, const TickRange&) = default;
};

struct Position {
    U128 liquidity;
    // Fee growth inside the range at the position's last update, per token.
    core::Pair<U256> fee_growth_inside_last_x128;
    // Fees and burned amounts not yet collected, per token.
    core::Pair<U128> tokens_owed;

    std::string debug_text() const;

    friend bool operator==(const Position&, const Position&) = default;
};

}  // namespace ombrelix::uniswap_v3

template <>
struct std::hash<ombrelix::uniswap_v3::TickRange> {
    std::size_t operator()(const ombrelix::uniswap_v3::TickRange& r) const noexcept {
        const std::uint64_t packed = (std::uint64_t(std::uint32_t(r.lower)) << 32) | std::uint32_t(r.upper);
        return std::size_t((packed * 0x9e3779b97f4a7c15ULL) >> 13);
    }
};
