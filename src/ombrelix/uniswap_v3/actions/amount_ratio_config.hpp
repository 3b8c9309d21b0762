#pragma once
// A share of a position or of what it is owed, as a decimal (meaningful from 0 to 1; values outside are
// clamped when the action is resolved, NaN is refused then). Same written form as num::AmountConfig.
#include <string>

#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/reader.hpp"

namespace ombrelix::uniswap_v3 {

struct AmountRatioConfig {
    num::Decimal value;

    // "AmountRatioConfig(Normal(0.5))".
    std::string debug_string() const { return "AmountRatioConfig(" + value.debug_string() + ")"; }

    friend bool operator==(const AmountRatioConfig&, const AmountRatioConfig&) = default;
};

inline record::Status record_read(record::Reader& r, AmountRatioConfig& out) { return record_read(r, out.value); }
inline void record_write(record::Writer& w, const AmountRatioConfig& a) { record_write(w, a.value); }

}  // namespace ombrelix::uniswap_v3
