#pragma once
// The rules that configuration checks share: ranges of decimals and counts, discrete weights, and the
// collected rule of a map, whose breaches become one entry at the map's own path.
#include <cstdint>
#include <span>
#include <utility>

#include "ombrelix/core/validation_report.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/num/decimal_range.hpp"

namespace ombrelix::config {

// The value's range breach under `path` ("lower than 0", "must be a number, is NaN").
void check_range(const num::Decimal& value, const num::DecimalRange& range, const core::ValidationPath& path,
                 core::ValidationReport& report);

// A count of at least `min`: "lower than <min>".
void check_at_least(std::uint64_t value, std::uint64_t min, const core::ValidationPath& path,
                    core::ValidationReport& report);

// Weights of a discrete distribution under `path` (the weights field): each at least 0 (at path[i]), then
// not empty ("array cannot be empty", nothing more), then adding up to exactly 1 as decimals ("sum of array
// must equal to 1, is equal to <sum>"; a NaN weight or an overflowing sum makes the sum NaN).
void check_weights(std::span<const num::Decimal> weights, const core::ValidationPath& path,
                   core::ValidationReport& report);

// Runs `fill` on a fresh report whose paths start at the map's keys; its breaches become one entry under
// `path` whose message is that report's text.
template <class Fill>
void check_collected(const core::ValidationPath& path, core::ValidationReport& report, Fill&& fill) {
    core::ValidationReport inner;
    std::forward<Fill>(fill)(inner);
    if (!inner.empty()) report.add(path, inner.text());
}

}  // namespace ombrelix::config
