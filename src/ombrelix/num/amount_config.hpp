#pragma once
// An amount of a configuration text (a gas fee, ...): a decimal read from an integer, a float (NaN when it
// has no decimal, never refused) or a text ("nan" in any case, plain or scientific, underscores ignored).
#include <string>

#include "ombrelix/num/decimal.hpp"

namespace ombrelix::num {

struct AmountConfig {
    Decimal value;  // 0 where the configuration leaves the amount out

    double to_f64() const { return value.to_f64(); }
    // "AmountConfig(NaN)", "AmountConfig(Normal(1.5))".
    std::string debug_string() const { return "AmountConfig(" + value.debug_string() + ")"; }

    friend bool operator==(const AmountConfig&, const AmountConfig&) = default;
};

inline Result<void, record::ReadError> record_read(record::Reader& r, AmountConfig& out) {
    return record_read(r, out.value);
}
inline void record_write(record::Writer& w, const AmountConfig& a) { record_write(w, a.value); }

}  // namespace ombrelix::num
