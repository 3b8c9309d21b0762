/*
 * Shared checks that add each breach to a report under a path instead of stopping at the first
 * one.
 */
#include "ombrelix/config/validation_rules.hpp"

#include <string>

namespace ombrelix::config {

void check_range(const num::Decimal& value, const num::DecimalRange& range, const core::ValidationPath& path,
                 core::ValidationReport& report) {
    if (auto checked = num::validate_range(value, range); !checked) report.add(path, checked.error().text());
}

void check_at_least(std::uint64_t value, std::uint64_t min, const core::ValidationPath& path,
                    core::ValidationReport& report) {
    if (value < min) report.add(path, "lower than " + std::to_string(min));
}

void check_weights(std::span<const num::Decimal> weights, const core::ValidationPath& path,
                   core::ValidationReport& report) {
    // The per-weight range check runs before the empty check, so an empty list gives only the
    // empty message.
    for (std::size_t i = 0; i < weights.size(); ++i)
        check_range(weights[i], {0.0, std::nullopt}, path.index(i), report);
    if (weights.empty()) {
        report.add(path, "array cannot be empty");
        return;
    }
    num::Decimal sum;
    for (const num::Decimal& weight : weights) {
        // Decimals add exactly: 0.5, 0.25 and 0.25 pass, while 0.3 three times sums to 0.9 and is
        // reported. An overflow or a NaN weight stops the sum at NaN.
        auto next = weight.is_nan() ? std::nullopt : sum.checked_add(weight);
        if (!next) {
            sum = num::Decimal::nan();
            break;
        }
        sum = *next;
    }
    const num::Decimal one = num::Decimal::from_u64(1);
    if (sum.is_nan() || !(sum == one))
        report.add(path, "sum of array must equal to " + one.to_string() + ", is equal to " + sum.to_string());
}

}  // namespace ombrelix::config
