#pragma once
// The system's number: a base-10 fixed-point value (a 96-bit mantissa m, a sign and a scale s from 0 to 28,
// worth (-1)^sign * m / 10^s) or NaN. There are no infinities: whatever has no finite value becomes NaN,
// so a failed computation travels on as a value instead of aborting a run.
//
// The scale is part of the stored value and shows in the text (1.50 prints "1.50") but not in comparisons
// (1.50 == 1.5). NaN equals nothing, itself included, and is unordered. A zero may carry either sign;
// both compare equal and print without a sign, but the sign stays readable (an amount of -0 is negative).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/num/decimal_error.hpp"
#include "ombrelix/record/read_error.hpp"

namespace ombrelix::record {
class Reader;
class Writer;
}  // namespace ombrelix::record

namespace ombrelix::num {

class Decimal {
public:
    using Mantissa = unsigned __int128;
    static constexpr std::uint32_t kMaxScale = 28;
    static constexpr Mantissa kMaxMantissa = (Mantissa{1} << 96) - 1;

    // Zero at scale 0.
    constexpr Decimal() = default;
    static constexpr Decimal nan() {
        Decimal d;
        d.nan_ = true;
        return d;
    }
    // The value (-1)^negative * mantissa / 10^scale; nothing when the mantissa needs more than 96 bits or
    // the scale is above 28.
    static std::optional<Decimal> from_parts(Mantissa mantissa, std::uint32_t scale, bool negative);
    static Decimal from_i64(std::int64_t value);
    static Decimal from_u64(std::uint64_t value);
    // The decimal the double denotes at its own precision: its shortest round-trip digits, rounded half to
    // even to at most 28 fraction digits, trailing zeros removed (0.1 gives 0.1, 1e-30 gives 0). NaN, the
    // infinities and magnitudes above 2^96 - 1 give NaN.
    static Decimal from_f64(double value);

    // The reader of every decimal text: "nan" in any letter case is NaN; anything else is a plain or
    // scientific number, read again without its underscores when the first reading fails.
    static Result<Decimal, DecimalError> from_str(std::string_view text);
    // One plain number ([+-]digits[.digits], an underscore allowed after a digit; excess fraction digits
    // rounded half to even) or, failing that, a scientific one (plain, e or E, a signed 32-bit exponent).
    static Result<Decimal, DecimalError> parse_number(std::string_view text);

    // 10^exponent at scale 0; nothing above 10^28.
    static std::optional<Decimal> pow10(std::uint32_t exponent);
    // (2^96 - 1) / 10^scale: the unlimited amount of a token with `scale` decimals; nothing above 28.
    static std::optional<Decimal> max_with_scale(std::uint32_t scale);

    static constexpr std::string_view schema_name() { return "Decimal"; }
    // The text form that configuration schemas accept for a decimal (deliberately without end anchor).
    static constexpr std::string_view kSchemaPattern = "^-?[0-9][0-9_]*(\\.[0-9][0-9_]*)?((e|E)-?[0-9][0-9_]*)?";

    bool is_nan() const { return nan_; }
    // The sign bit of a finite value (true for -0 too); false for NaN.
    bool is_sign_negative() const { return !nan_ && negative_; }
    // A finite zero of either sign.
    bool is_zero() const { return !nan_ && lo_ == 0 && hi_ == 0; }
    // A finite value without fraction (5.00 is one).
    bool is_integer() const;
    // -1, 0 or 1 by value (0 for either zero); 0 for NaN.
    int signum() const;
    std::uint32_t scale() const { return scale_; }
    Mantissa mantissa() const { return (Mantissa{hi_} << 64) | lo_; }

    Decimal abs() const;
    Decimal operator-() const;
    // The same value with its trailing fraction zeros removed (1.500 -> 1.5, 2.00 -> 2).
    Decimal normalized() const;
    // The value brought to `scale` fraction digits: surplus digits are cut off (towards zero, no rounding);
    // missing digits are added only while the mantissa stays within 96 bits and the scale within 28, so the
    // result's scale tells whether the target was reached. A zero takes min(scale, 28). NaN stays NaN.
    Decimal rescaled(std::uint32_t scale) const;

    // Checked arithmetic: nothing on overflow or division by zero; a NaN operand gives NaN.
    // Sums and differences take the larger scale, products the sum of the scales, quotients s1 - s2 when
    // exact there, else the smallest exact scale; a result that needs more than 28 fraction digits or 96
    // bits is rounded half to even at the largest scale that fits, and fails when even scale 0 does not.
    std::optional<Decimal> checked_add(const Decimal& rhs) const;
    std::optional<Decimal> checked_sub(const Decimal& rhs) const;
    std::optional<Decimal> checked_mul(const Decimal& rhs) const;
    std::optional<Decimal> checked_div(const Decimal& rhs) const;

    // Plain-notation text: "-" when negative and not zero, the digits, and exactly `scale` fraction digits
    // after a point; "NaN" for NaN. Never an exponent.
    std::string to_string() const;
    // "NaN", or "Normal(" + the text + ")".
    std::string debug_string() const;

    // NaN gives NaN. A finite value: i = m div 10^s and f = (m mod 10^s) / 10^s as doubles; i when f is 0,
    // otherwise round((i + f) * 10^s) / 10^s (half away from zero); the sign applied last.
    double to_f64() const;
    // The value divided by 10^decimals as a double (an amount in smallest units to whole tokens); NaN for
    // NaN, for decimals above 28, or when the division fails.
    double to_scaled_f64(std::uint8_t decimals) const;

    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::partial_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    friend struct DecimalBuilder;

    std::uint64_t lo_ = 0;
    std::uint32_t hi_ = 0;
    std::uint8_t scale_ = 0;
    bool negative_ = false;
    bool nan_ = false;
};

// The decimal's one written form in every format: its display text as a string ("NaN" for NaN). Read from
// an integer (exactly; a JSON integer literal beyond 64 bits and a YAML plain scalar from the text written),
// a float (from_f64: NaN when it has no decimal), or a text (from_str); anything else, or a text that is no
// decimal, is refused with the expectation "a Decimal type representing a fixed-point number".
Result<void, record::ReadError> record_read(record::Reader& r, Decimal& out);
void record_write(record::Writer& w, const Decimal& d);

// Arithmetic where any failure is NaN (the expression language's and the wallets' rule).
Decimal operator+(const Decimal& a, const Decimal& b);
Decimal operator-(const Decimal& a, const Decimal& b);
Decimal operator*(const Decimal& a, const Decimal& b);
Decimal operator/(const Decimal& a, const Decimal& b);

}  // namespace ombrelix::num
