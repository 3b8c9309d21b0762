#include "ombrelix/num/big_uint.hpp"

#include <algorithm>
#include <bit>
#include <deque>
#include <mutex>
#include <span>
#include <string_view>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/num/digit_product.hpp"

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

namespace {

using detail::DigitBase;
using detail::Digits;
using detail::kDecimalDigitBase;
constexpr std::size_t kChunk = detail::kDecimalDigitsPerDigit;  // decimal digits per digit of base 10^9

// Numbers up to this many digits convert digit by digit; longer ones are split in two halves (quadratic
// time would take seconds for a few hundred thousand decimal digits).
constexpr std::size_t kSplitDigits = 64;

// The powers base^(2^j) of one base, written in the other, built once and shared by every conversion.
class SplitPowers {
public:
    SplitPowers(Digits first, DigitBase base) : base_(base) { powers_.push_back(std::move(first)); }

    const Digits& at(std::size_t j) {
        std::lock_guard lock(mutex_);
        while (powers_.size() <= j)
            powers_.push_back(detail::multiply_add_digits(powers_.back(), powers_.back(), {}, base_));
        return powers_[j];  // a deque keeps references valid as it grows
    }

private:
    DigitBase base_;
    std::mutex mutex_;
    std::deque<Digits> powers_;
};

// (2^32)^(2^j) in base 10^9 (2^32 = 4·10^9 + 294967296).
SplitPowers& binary_split_powers() {
    static SplitPowers powers({294'967'296u, 4u}, DigitBase::Decimal);
    return powers;
}
// (10^9)^(2^j) in base 2^32.
SplitPowers& decimal_split_powers() {
    static SplitPowers powers({kDecimalDigitBase}, DigitBase::Binary);
    return powers;
}

// The digits of x (base 2^32, no most significant zero) in base 10^9.
Digits to_decimal_digits(std::span<const std::uint32_t> x) {
    while (!x.empty() && x.back() == 0) x = x.first(x.size() - 1);
    if (x.size() <= kSplitDigits) {
        Digits work(x.begin(), x.end());
        Digits out;
        while (!work.empty()) {
            std::uint64_t rem = 0;
            for (std::size_t i = work.size(); i-- > 0;) {
                const std::uint64_t v = (rem << 32) | work[i];
                work[i] = static_cast<std::uint32_t>(v / kDecimalDigitBase);
                rem = v % kDecimalDigitBase;
            }
            out.push_back(static_cast<std::uint32_t>(rem));
            while (!work.empty() && work.back() == 0) work.pop_back();
        }
        return out;
    }
    // x = low + high·(2^32)^h, with h the largest power of two below the length.
    const std::size_t h = std::bit_floor(x.size() - 1);
    return detail::multiply_add_digits(to_decimal_digits(x.subspan(h)), binary_split_powers().at(std::countr_zero(h)),
                                       to_decimal_digits(x.first(h)), DigitBase::Decimal);
}

// The value of a text of decimal digits, in base 2^32.
Digits from_decimal_text(std::string_view text) {
    const std::size_t chunks = (text.size() + kChunk - 1) / kChunk;
    if (chunks <= kSplitDigits) {
        Digits out;
        std::size_t end = text.size() - (chunks - 1) * kChunk;  // the first chunk may be shorter
        for (std::size_t start = 0; start < text.size(); start = end, end += kChunk) {
            std::uint64_t carry = 0;
            std::uint64_t scale = 1;
            for (std::size_t i = start; i < end; ++i) {
                carry = carry * 10 + std::uint64_t(text[i] - '0');
                scale *= 10;
            }
            for (std::uint32_t& d : out) {
                const std::uint64_t v = std::uint64_t(d) * scale + carry;
                d = static_cast<std::uint32_t>(v);
                carry = v >> 32;
            }
            if (carry != 0) out.push_back(static_cast<std::uint32_t>(carry));
        }
        while (!out.empty() && out.back() == 0) out.pop_back();
        return out;
    }
    // The low part holds h chunks, h the largest power of two below the number of chunks.
    const std::size_t h = std::bit_floor(chunks - 1);
    const std::size_t split = text.size() - h * kChunk;
    return detail::multiply_add_digits(from_decimal_text(text.substr(0, split)),
                                       decimal_split_powers().at(std::countr_zero(h)),
                                       from_decimal_text(text.substr(split)), DigitBase::Binary);
}

}  // namespace

std::optional<BigUint> BigUint::parse(std::string_view decimal) {
    if (decimal.empty() || !std::all_of(decimal.begin(), decimal.end(), ascii::is_digit)) return std::nullopt;
    BigUint r;
    r.digits_ = from_decimal_text(decimal);
    return r;
}

BigUint BigUint::power_of_ten(unsigned k) {
    BigUint r(1);
    // Nine decimal digits at a time: each factor is at most 10^9, one binary digit.
    for (unsigned step = 0; k > 0; k -= step) {
        step = std::min<unsigned>(k, kChunk);
        std::uint32_t factor = 1;
        for (unsigned i = 0; i < step; ++i) factor *= 10;
        r.digits_ = detail::multiply_add_digits(r.digits_, std::span(&factor, 1), {}, DigitBase::Binary);
    }
    return r;
}

std::string BigUint::to_string() const {
    if (digits_.empty()) return "0";
    const Digits decimal = to_decimal_digits(digits_);
    std::string out = std::to_string(decimal.back());
    out.reserve(decimal.size() * kChunk);
    char chunk[kChunk];
    for (std::size_t i = decimal.size() - 1; i-- > 0;) {
        std::uint32_t d = decimal[i];
        for (std::size_t k = kChunk; k-- > 0; d /= 10) chunk[k] = char('0' + d % 10);
        out.append(chunk, kChunk);
    }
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
