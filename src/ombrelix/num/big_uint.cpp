#include "ombrelix/num/big_uint.hpp"

#include <algorithm>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::num {

BigUint::BigUint(std::uint64_t value) {
    while (value != 0) {
        digits_.push_back(static_cast<std::uint32_t>(value));
        value >>= 32;
    }
}

BigUint BigUint::from_digits(std::vector<std::uint32_t> digits) {
    BigUint r;
    r.digits_ = std::move(digits);
    r.trim();
    return r;
}

std::optional<BigUint> BigUint::parse(std::string_view decimal) {
    if (decimal.empty()) return std::nullopt;
    BigUint r;
    for (char c : decimal) {
        if (!ascii::is_digit(c)) return std::nullopt;
        std::uint64_t carry = std::uint64_t(c - '0');
        for (std::uint32_t& d : r.digits_) {
            const std::uint64_t v = std::uint64_t(d) * 10 + carry;
            d = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        if (carry != 0) r.digits_.push_back(static_cast<std::uint32_t>(carry));
    }
    r.trim();
    return r;
}

std::string BigUint::to_string() const {
    if (digits_.empty()) return "0";
    std::vector<std::uint32_t> work = digits_;
    std::string out;
    while (!work.empty()) {
        // Divide by 10^9 and emit the remainder's nine digits.
        std::uint64_t rem = 0;
        for (std::size_t i = work.size(); i-- > 0;) {
            const std::uint64_t v = (rem << 32) | work[i];
            work[i] = static_cast<std::uint32_t>(v / 1000000000u);
            rem = v % 1000000000u;
        }
        while (!work.empty() && work.back() == 0) work.pop_back();
        for (int k = 0; k < 9 && (rem != 0 || !work.empty()); ++k) {
            out.push_back(char('0' + rem % 10));
            rem /= 10;
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::strong_ordering operator<=>(const BigUint& a, const BigUint& b) {
    if (a.digits_.size() != b.digits_.size()) return a.digits_.size() <=> b.digits_.size();
    for (std::size_t i = a.digits_.size(); i-- > 0;) {
        if (a.digits_[i] != b.digits_[i]) return a.digits_[i] <=> b.digits_[i];
    }
    return std::strong_ordering::equal;
}

void BigUint::trim() {
    while (!digits_.empty() && digits_.back() == 0) digits_.pop_back();
}

}  // namespace ombrelix::num
