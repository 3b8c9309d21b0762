#pragma once
// An unsigned integer of any size, held as 32-bit digits, least significant first, without most
// significant zero digits (zero has no digit). Records that carry a Python int of unbounded size keep it so.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrelix::num {

class BigUint {
public:
    BigUint() = default;
    explicit BigUint(std::uint64_t value);

    // From digits in any number (most significant zero digits are dropped).
    static BigUint from_digits(std::vector<std::uint32_t> digits);
    // Decimal digits only; none for an empty or non-decimal text.
    static std::optional<BigUint> parse(std::string_view decimal);
    // 10^k.
    static BigUint power_of_ten(unsigned k);

    const std::vector<std::uint32_t>& digits() const { return digits_; }
    bool is_zero() const { return digits_.empty(); }
    std::string to_string() const;

    friend bool operator==(const BigUint&, const BigUint&) = default;
    friend std::strong_ordering operator<=>(const BigUint& a, const BigUint& b);

private:
    void trim();

    std::vector<std::uint32_t> digits_;
};

}  // namespace ombrelix::num
