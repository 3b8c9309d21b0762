#include "ombrelix/num/decimal_rounding.hpp"

#include <algorithm>
#include <bit>
#include <charconv>

namespace ombrelix::num {

namespace {

// A magnitude with `dropped` digits already cut off: `digit` is the most significant cut digit and
// `sticky` says whether any digit below it was nonzero.
struct Cut {
    u128 value;
    std::uint32_t dropped;
    std::uint8_t digit;
    bool sticky;
};

unsigned bit_length(u128 v) {
    const auto hi = static_cast<std::uint64_t>(v >> 64);
    if (hi != 0) return 128u - static_cast<unsigned>(std::countl_zero(hi));
    return 64u - static_cast<unsigned>(std::countl_zero(static_cast<std::uint64_t>(v)));
}

// A lower bound of the digits to drop from a value of `bits` bits before it can fit 96 bits:
// v >= 2^(bits-1), so v / 10^n >= 2^96 whenever 10^n <= 2^(bits-97).
std::uint32_t digits_to_drop_at_least(unsigned bits) {
    if (bits <= 97) return 0;
    return static_cast<std::uint32_t>((bits - 97) * 30102u / 100000u);
}

void drop_one(Cut& c) {
    c.sticky = c.sticky || c.digit != 0;
    c.digit = static_cast<std::uint8_t>(c.value % 10);
    c.value /= 10;
    ++c.dropped;
}

std::optional<Fitted> finish(Cut c, std::uint32_t scale) {
    while (c.value >= kMantissaLimit) drop_one(c);
    if (c.dropped > 0) {
        const bool up = c.digit > 5 || (c.digit == 5 && (c.sticky || (c.value & 1) != 0));
        if (up && ++c.value == kMantissaLimit) {
            // 2^96 - 1 rounded up: one digit more has to go, and what went so far was not zero.
            c.value -= 1;
            drop_one(c);
            c.sticky = true;
            if (c.digit >= 5) ++c.value;
        }
    }
    if (c.dropped > scale) return std::nullopt;
    return Fitted{c.value, scale - c.dropped};
}

}  // namespace

std::optional<Fitted> round_to_fit(u128 value, std::uint32_t scale, std::uint32_t min_drop, bool sticky) {
    std::uint32_t drop = std::max(min_drop, scale > Decimal::kMaxScale ? scale - Decimal::kMaxScale : 0u);
    drop = std::max(drop, digits_to_drop_at_least(bit_length(value)));
    if (drop > scale) return std::nullopt;
    Cut c{value, 0, 0, sticky};
    if (drop > 0) {
        const std::uint32_t bulk = drop - 1;
        if (bulk >= kPow10.size()) {
            c.sticky = c.sticky || c.value != 0;
            c.value = 0;
        } else if (bulk > 0) {
            const u128 p = kPow10[bulk];
            const u128 q = c.value / p;
            c.sticky = c.sticky || (c.value - q * p) != 0;
            c.value = q;
        }
        c.dropped = bulk;
        drop_one(c);
    }
    return finish(c, scale);
}

std::optional<Fitted> round_to_fit(const U256& value, std::uint32_t scale) {
    const auto low = [](const U256& w) { return (u128{w.limb(1)} << 64) | w.limb(0); };
    const auto fits_u128 = [](const U256& w) { return w.limb(2) == 0 && w.limb(3) == 0; };
    if (fits_u128(value)) return round_to_fit(low(value), scale);
    std::uint32_t drop = std::max(scale > Decimal::kMaxScale ? scale - Decimal::kMaxScale : 0u,
                                  digits_to_drop_at_least(value.bit_width()));
    if (drop > scale) return std::nullopt;
    U256 w = value;
    bool sticky = false;
    auto cut = [&w](std::uint32_t digits) {
        auto [q, r] = divmod(w, U64(static_cast<std::uint64_t>(kPow10[digits])));
        w = q;
        return r.low_u64();
    };
    std::uint32_t bulk = drop - 1;  // drop >= 9 here: the value has more than 128 bits
    while (bulk > 0) {
        const std::uint32_t n = std::min<std::uint32_t>(bulk, 19);
        sticky = cut(n) != 0 || sticky;
        bulk -= n;
    }
    auto digit = static_cast<std::uint8_t>(cut(1));
    std::uint32_t dropped = drop;
    while (!fits_u128(w)) {
        sticky = sticky || digit != 0;
        digit = static_cast<std::uint8_t>(cut(1));
        ++dropped;
    }
    return finish(Cut{low(w), dropped, digit, sticky}, scale);
}

Decimal decimal_from_digits(bool negative, std::uint64_t digits, int exponent) {
    if (exponent < 0 && -exponent <= static_cast<int>(Decimal::kMaxScale)) {
        // The digits (below 2^64) fit the mantissa and the scale needs no cut: only trailing zeros go, in
        // 64-bit arithmetic.
        auto scale = static_cast<std::uint32_t>(-exponent);
        while (scale > 0 && digits % 10 == 0) {
            digits /= 10;
            --scale;
        }
        return DecimalBuilder::make(digits, scale, negative);
    }
    u128 m = digits;
    std::uint32_t scale = 0;
    if (exponent >= 0) {
        if (digits != 0) {
            if (exponent > 28 || m > Decimal::kMaxMantissa / kPow10[static_cast<std::size_t>(exponent)])
                return Decimal::nan();
            m *= kPow10[static_cast<std::size_t>(exponent)];
        }
    } else if (-exponent > static_cast<int>(Decimal::kMaxScale) + 21) {
        m = 0;  // below half of 10^-28 whatever the digits
    } else {
        auto fitted = round_to_fit(m, static_cast<std::uint32_t>(-exponent));
        m = fitted->mantissa;  // digits < 2^96, so only the scale can force a cut, never a failure
        scale = fitted->scale;
    }
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    return DecimalBuilder::make(m, scale, negative);
}

Decimal decimal_from_scientific(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int fraction_digits = 0;
    bool in_fraction = false;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') {
            in_fraction = true;
            continue;
        }
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        if (in_fraction) ++fraction_digits;
    }
    int exponent = 0;
    if (p != end) std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, exponent);
    return decimal_from_digits(negative, digits, exponent - fraction_digits);
}

}  // namespace ombrelix::num
