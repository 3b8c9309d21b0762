#pragma once
// Int<N>: a signed two's-complement integer of exactly N bits over the limbs of a Uint<N>. Operators wrap
// modulo 2^N; checked_* report overflow; >> is arithmetic.
#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/num/conversion_error.hpp"
#include "ombrelix/num/uint.hpp"

namespace ombrelix::num {

template <unsigned Bits>
class Int {
public:
    using Unsigned = Uint<Bits>;
    static constexpr unsigned bits = Bits;

    constexpr Int() = default;

    // From a built-in integer: implicit when T is not wider than N bits. A value outside the N-bit range is
    // an internal fault.
    template <std::integral T>
    constexpr explicit(sizeof(T) * 8 > Bits) Int(T value) {
        if constexpr (std::is_unsigned_v<T>) {
            const auto u = static_cast<std::uint64_t>(value);
            if constexpr (Bits <= 64) {
                OMBRELIX_CHECK(u < (std::uint64_t{1} << (Bits - 1)), "value out of range for its width");
            }
            repr_ = Unsigned(u);
        } else {
            const auto v = static_cast<std::int64_t>(value);
            if constexpr (Bits < 64) {
                OMBRELIX_CHECK(v >= -(std::int64_t{1} << (Bits - 1)) && v < (std::int64_t{1} << (Bits - 1)),
                               "value out of range for its width");
            }
            // -(v + 1) is representable for every int64, including the most negative one.
            repr_ = v < 0 ? -Unsigned(static_cast<std::uint64_t>(-(v + 1))) - Unsigned(1u)
                          : Unsigned(static_cast<std::uint64_t>(v));
        }
    }

    // Widening from a narrower signed width is implicit and exact (sign-extending).
    template <unsigned M>
        requires(M < Bits)
    constexpr Int(const Int<M>& narrower) {
        Unsigned wide(narrower.bits_unsigned());
        if (narrower.is_negative()) wide = wide | (Unsigned::max() << M);
        repr_ = wide;
    }

    // The two's-complement reinterpretation of an N-bit pattern.
    static constexpr Int from_bits(const Unsigned& pattern) {
        Int r;
        r.repr_ = pattern;
        return r;
    }
    static constexpr Int max() { return from_bits(Unsigned::max() >> 1); }
    static constexpr Int min() { return from_bits(Unsigned::power_of_two(Bits - 1)); }

    constexpr const Unsigned& bits_unsigned() const { return repr_; }
    constexpr bool is_negative() const { return repr_.bit(Bits - 1); }
    constexpr bool is_zero() const { return repr_.is_zero(); }
    // |x| as an unsigned N-bit value (the magnitude of min() is 2^(N-1)).
    constexpr Unsigned unsigned_abs() const { return is_negative() ? -repr_ : repr_; }

    // The value as an int64 when it fits.
    constexpr std::optional<std::int64_t> to_i64() const {
        if constexpr (Bits <= 64) {
            std::uint64_t raw = repr_.low_u64();
            if (is_negative() && Bits < 64) raw |= ~std::uint64_t{0} << Bits;
            return static_cast<std::int64_t>(raw);
        } else {
            Unsigned magnitude = unsigned_abs();
            auto m = magnitude.to_u64();
            if (!m) return std::nullopt;
            if (!is_negative()) {
                if (*m > std::uint64_t(INT64_MAX)) return std::nullopt;
                return static_cast<std::int64_t>(*m);
            }
            if (*m > std::uint64_t(INT64_MAX) + 1) return std::nullopt;
            return static_cast<std::int64_t>(~*m + 1);
        }
    }

    // Keeps the low M bits (two's complement wrap).
    template <unsigned M>
    constexpr Int<M> truncate() const {
        if constexpr (M <= Bits) {
            return Int<M>::from_bits(repr_.template truncate<M>());
        } else {
            return Int<M>(*this);
        }
    }
    // The value in M signed bits, or "Value is too large for Int<M>".
    template <unsigned M>
    constexpr Result<Int<M>, ConversionError> narrow() const {
        Int<M> r = truncate<M>();
        if (Int(r) != *this) return err(ConversionError{ConversionError::Reason::TooLarge, M, true});
        return r;
    }
    // The value as Uint<M>, or the negative / too-large conversion error.
    template <unsigned M>
    constexpr Result<Uint<M>, ConversionError> to_unsigned() const {
        if (is_negative()) return err(ConversionError{ConversionError::Reason::Negative, M});
        return repr_.template narrow<M>();
    }
    // A Uint<M> as Int<N>, or "Value is too large for Int<N>" when it does not fit below 2^(N-1).
    template <unsigned M>
    static constexpr Result<Int, ConversionError> from_unsigned(const Uint<M>& u) {
        if (u.bit_width() >= Bits) return err(ConversionError{ConversionError::Reason::TooLarge, Bits, true});
        return from_bits(Unsigned(u.template truncate<Bits>()));
    }

    // Decimal text with "-" before a negative value.
    std::string to_string() const {
        if (!is_negative()) return repr_.to_string();
        std::string text(1, '-');
        text += unsigned_abs().to_string();
        return text;
    }
    // An optional "+" or "-", then digits as Uint::parse reads them; TooLarge outside the N-bit range.
    static Result<Int, ParseStatus> parse(std::string_view text) {
        bool negative = false;
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            negative = text[0] == '-';
            text.remove_prefix(1);
        }
        auto magnitude = Unsigned::parse(text);
        if (!magnitude) return err(magnitude.error());
        const Unsigned limit = Unsigned::power_of_two(Bits - 1);
        if (negative ? *magnitude > limit : *magnitude >= limit) return err(ParseStatus::TooLarge);
        return from_bits(negative ? -*magnitude : *magnitude);
    }

    friend constexpr Int operator+(const Int& a, const Int& b) { return from_bits(a.repr_ + b.repr_); }
    friend constexpr Int operator-(const Int& a, const Int& b) { return from_bits(a.repr_ - b.repr_); }
    friend constexpr Int operator*(const Int& a, const Int& b) { return from_bits(a.repr_ * b.repr_); }
    friend constexpr Int operator-(const Int& a) { return from_bits(-a.repr_); }
    // Division truncating toward zero; min() / -1 wraps to min(). A zero divisor is an internal fault.
    friend Int operator/(const Int& a, const Int& b) {
        Unsigned q = a.unsigned_abs() / b.unsigned_abs();
        return from_bits(a.is_negative() != b.is_negative() ? -q : q);
    }
    friend Int operator%(const Int& a, const Int& b) {
        Unsigned r = a.unsigned_abs() % b.unsigned_abs();
        return from_bits(a.is_negative() ? -r : r);
    }
    friend constexpr Int operator&(const Int& a, const Int& b) { return from_bits(a.repr_ & b.repr_); }
    friend constexpr Int operator|(const Int& a, const Int& b) { return from_bits(a.repr_ | b.repr_); }
    friend constexpr Int operator^(const Int& a, const Int& b) { return from_bits(a.repr_ ^ b.repr_); }
    friend constexpr Int operator~(const Int& a) { return from_bits(~a.repr_); }
    friend constexpr Int operator<<(const Int& a, unsigned s) { return from_bits(a.repr_ << s); }
    // Arithmetic shift: the sign fills the vacated bits.
    friend constexpr Int operator>>(const Int& a, unsigned s) {
        if (!a.is_negative()) return from_bits(a.repr_ >> s);
        if (s >= Bits) return from_bits(Unsigned::max());
        return from_bits((a.repr_ >> s) | ~(Unsigned::max() >> s));
    }

    constexpr Int& operator+=(const Int& b) { return *this = *this + b; }
    constexpr Int& operator-=(const Int& b) { return *this = *this - b; }
    constexpr Int& operator*=(const Int& b) { return *this = *this * b; }
    constexpr Int& operator|=(const Int& b) { return *this = *this | b; }

    friend constexpr bool operator==(const Int& a, const Int& b) = default;
    friend constexpr std::strong_ordering operator<=>(const Int& a, const Int& b) {
        if (a.is_negative() != b.is_negative()) {
            return a.is_negative() ? std::strong_ordering::less : std::strong_ordering::greater;
        }
        return a.repr_ <=> b.repr_;
    }

    // Checked arithmetic: no value when the exact result leaves the N-bit signed range.
    friend constexpr std::optional<Int> checked_add(const Int& a, const Int& b) {
        Int r = a + b;
        // Overflow exactly when both operands share a sign that the result does not.
        if (a.is_negative() == b.is_negative() && r.is_negative() != a.is_negative()) return std::nullopt;
        return r;
    }
    friend constexpr std::optional<Int> checked_sub(const Int& a, const Int& b) {
        Int r = a - b;
        if (a.is_negative() != b.is_negative() && r.is_negative() != a.is_negative()) return std::nullopt;
        return r;
    }
    friend std::optional<Int> checked_mul(const Int& a, const Int& b) {
        auto magnitude = checked_mul(a.unsigned_abs(), b.unsigned_abs());
        if (!magnitude) return std::nullopt;
        const bool negative = a.is_negative() != b.is_negative() && !magnitude->is_zero();
        const Unsigned limit = Unsigned::power_of_two(Bits - 1);
        if (negative ? *magnitude > limit : *magnitude >= limit) return std::nullopt;
        return from_bits(negative ? -*magnitude : *magnitude);
    }

private:
    Unsigned repr_;
};

using I8 = Int<8>;
using I16 = Int<16>;
using I24 = Int<24>;
using I32 = Int<32>;
using I56 = Int<56>;
using I64 = Int<64>;
using I128 = Int<128>;
using I256 = Int<256>;

}  // namespace ombrelix::num
