#pragma once
// Uint<N>: an unsigned integer of exactly N bits held in little-endian 64-bit limbs. Plain value type;
// the operators wrap modulo 2^N like the EVM's unchecked arithmetic, and the checked_* functions report an
// overflow instead. Narrowing is always explicit (truncate<M>(), or narrow<M>() with an error value).
#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/num/conversion_error.hpp"
#include "ombrelix/num/limbs.hpp"
#include "ombrelix/num/long_division.hpp"

namespace ombrelix::num {

using ParseStatus = detail::ParseStatus;

template <unsigned Bits>
class Uint {
    static_assert(Bits >= 1 && Bits <= 1024, "Uint width out of range");

public:
    using Limb = std::uint64_t;
    static constexpr unsigned bits = Bits;
    static constexpr std::size_t limb_count = (Bits + 63) / 64;
    static constexpr std::size_t byte_count = (Bits + 7) / 8;
    static constexpr Limb top_mask = Bits % 64 == 0 ? ~Limb{0} : (Limb{1} << (Bits % 64)) - 1;

    constexpr Uint() = default;

    // From a built-in integer: implicit when T is not wider than N bits, explicit otherwise. A negative
    // value or one beyond N bits is an internal fault (use narrow() for input that may not fit).
    template <std::integral T>
    constexpr explicit(sizeof(T) * 8 > Bits) Uint(T value) {
        if constexpr (std::is_signed_v<T>) {
            OMBRELIX_CHECK(value >= 0, "negative value for an unsigned integer");
        }
        limbs_[0] = static_cast<Limb>(value);
        OMBRELIX_CHECK((limbs_[limb_count - 1] & ~top_mask) == 0, "value too large for its width");
    }

    // Widening from a narrower width is implicit and exact.
    template <unsigned M>
        requires(M < Bits)
    constexpr Uint(const Uint<M>& narrower) {
        for (std::size_t i = 0; i < Uint<M>::limb_count; ++i) limbs_[i] = narrower.limb(i);
    }

    static constexpr Uint from_limbs(const std::array<Limb, limb_count>& limbs) {
        Uint r;
        r.limbs_ = limbs;
        r.limbs_[limb_count - 1] &= top_mask;
        return r;
    }
    static constexpr Uint max() {
        Uint r;
        for (auto& l : r.limbs_) l = ~Limb{0};
        r.limbs_[limb_count - 1] = top_mask;
        return r;
    }
    // 2^k, or zero when k >= N.
    static constexpr Uint power_of_two(unsigned k) {
        Uint r;
        if (k < Bits) r.limbs_[k / 64] = Limb{1} << (k % 64);
        return r;
    }
    // 10^k, modulo 2^N as every product.
    static constexpr Uint power_of_ten(unsigned k) {
        Uint r(1u);
        if constexpr (Bits >= 64) {
            // 10^19 (the largest power of ten in a limb) at a time: a decimal's scale takes two products.
            for (; k >= 19; k -= 19) r = r * Uint(std::uint64_t{10'000'000'000'000'000'000u});
            std::uint64_t rest = 1;
            for (; k > 0; --k) rest *= 10;
            return r * Uint(rest);
        }
        for (unsigned i = 0; i < k; ++i) r = r * Uint(10u);
        return r;
    }
    // From the built-in 128-bit integer (a decimal's mantissa), which the constructor above does not take.
    static constexpr Uint from_u128(unsigned __int128 value)
        requires(Bits >= 128)
    {
        std::array<Limb, limb_count> limbs{};
        limbs[0] = static_cast<Limb>(value);
        limbs[1] = static_cast<Limb>(value >> 64);
        return from_limbs(limbs);
    }

    // A constant written in decimal or with a "0x" / "0o" / "0b" prefix; for tables of constants.
    static consteval Uint from_literal(std::string_view text) {
        const unsigned radix = ascii::take_radix_prefix(text);
        if (text.empty()) throw "integer literal without digits";
        Uint<Bits + 64> wide;
        for (char c : text) {
            const auto d = static_cast<unsigned>(ascii::digit_value(c));
            if (d >= radix) throw "invalid digit in integer literal";
            wide = wide * Uint<Bits + 64>(radix) + Uint<Bits + 64>(d);
            if (wide.bit_width() > Bits) throw "integer literal too large";
        }
        return wide.template truncate<Bits>();
    }

    constexpr Limb limb(std::size_t i) const { return limbs_[i]; }
    constexpr const std::array<Limb, limb_count>& limbs() const { return limbs_; }

    constexpr bool is_zero() const {
        Limb any = 0;
        for (Limb l : limbs_) any |= l;
        return any == 0;
    }

    constexpr bool bit(unsigned k) const { return k < Bits && ((limbs_[k / 64] >> (k % 64)) & 1) != 0; }
    // The low 64 bits.
    constexpr Limb low_u64() const { return limbs_[0]; }
    // The value as a u64 when it fits.
    constexpr std::optional<std::uint64_t> to_u64() const {
        for (std::size_t i = 1; i < limb_count; ++i)
            if (limbs_[i] != 0) return std::nullopt;
        return limbs_[0];
    }

    // Number of leading zero bits within the N-bit width (N for zero).
    constexpr unsigned countl_zero() const {
        for (std::size_t i = limb_count; i-- > 0;) {
            if (limbs_[i] != 0) {
                return unsigned((limb_count - 1 - i) * 64 + std::countl_zero(limbs_[i])) - (limb_count * 64 - Bits);
            }
        }
        return Bits;
    }
    // Number of trailing zero bits (N for zero).
    constexpr unsigned countr_zero() const {
        for (std::size_t i = 0; i < limb_count; ++i) {
            if (limbs_[i] != 0) return unsigned(i * 64 + std::countr_zero(limbs_[i]));
        }
        return Bits;
    }
    constexpr unsigned bit_width() const { return Bits - countl_zero(); }

    // Keeps the low M bits.
    template <unsigned M>
    constexpr Uint<M> truncate() const {
        std::array<Limb, Uint<M>::limb_count> out{};
        for (std::size_t i = 0; i < Uint<M>::limb_count && i < limb_count; ++i) out[i] = limbs_[i];
        return Uint<M>::from_limbs(out);
    }
    // The value in M bits, or the conversion error "Value is too large for Uint<M>".
    template <unsigned M>
    constexpr Result<Uint<M>, ConversionError> narrow() const {
        if (bit_width() > M) return err(ConversionError{ConversionError::Reason::TooLarge, M});
        return truncate<M>();
    }

    // Text forms.
    std::string to_string() const { return detail::limbs_to_decimal(limbs_.data(), limb_count); }
    std::string to_hex() const { return detail::limbs_to_hex(limbs_.data(), limb_count); }
    // Digits in the given radix (2, 8, 10 or 16) without prefix or sign.
    static Result<Uint, ParseStatus> parse_digits(std::string_view digits, unsigned radix) {
        Uint r;
        ParseStatus s = detail::parse_limbs(digits, radix, r.limbs_.data(), limb_count, Bits);
        if (s != ParseStatus::Ok) return err(s);
        return r;
    }
    // Decimal, or hexadecimal / octal / binary after "0x" / "0o" / "0b" (either letter case).
    static Result<Uint, ParseStatus> parse(std::string_view text) {
        const unsigned radix = ascii::take_radix_prefix(text);
        return parse_digits(text, radix);
    }

    // Big-endian bytes, exactly byte_count of them.
    void to_be_bytes(std::span<std::uint8_t, byte_count> out) const {
        for (std::size_t i = 0; i < byte_count; ++i) {
            out[byte_count - 1 - i] = std::uint8_t(limbs_[i / 8] >> (8 * (i % 8)));
        }
    }
    static Uint from_be_bytes(std::span<const std::uint8_t, byte_count> in) {
        std::array<Limb, limb_count> l{};
        for (std::size_t i = 0; i < byte_count; ++i) {
            l[i / 8] |= Limb(in[byte_count - 1 - i]) << (8 * (i % 8));
        }
        return from_limbs(l);
    }

    // Arithmetic modulo 2^N.
    friend constexpr Uint operator+(const Uint& a, const Uint& b) {
        Uint r;
        unsigned char carry = 0;
        for (std::size_t i = 0; i < limb_count; ++i)
            r.limbs_[i] = detail::add_with_carry(a.limbs_[i], b.limbs_[i], carry);
        r.limbs_[limb_count - 1] &= top_mask;
        return r;
    }
    friend constexpr Uint operator-(const Uint& a, const Uint& b) {
        Uint r;
        unsigned char borrow = 0;
        for (std::size_t i = 0; i < limb_count; ++i) {
            r.limbs_[i] = detail::subtract_with_borrow(a.limbs_[i], b.limbs_[i], borrow);
        }
        r.limbs_[limb_count - 1] &= top_mask;
        return r;
    }
    friend constexpr Uint operator*(const Uint& a, const Uint& b) {
        Uint r;
        for (std::size_t i = 0; i < limb_count; ++i) {
            if (a.limbs_[i] == 0) continue;
            unsigned __int128 carry = 0;
            for (std::size_t j = 0; i + j < limb_count; ++j) {
                unsigned __int128 p = (unsigned __int128)a.limbs_[i] * b.limbs_[j] + r.limbs_[i + j] + carry;
                r.limbs_[i + j] = Limb(p);
                carry = p >> 64;
            }
        }
        r.limbs_[limb_count - 1] &= top_mask;
        return r;
    }
    // Truncating division; a zero divisor is an internal fault (callers check it and report their own error).
    friend Uint operator/(const Uint& a, const Uint& b) {
        Uint q;
        Uint r;
        divmod_into(a, b, q, r);
        return q;
    }
    friend Uint operator%(const Uint& a, const Uint& b) {
        Uint q;
        Uint r;
        divmod_into(a, b, q, r);
        return r;
    }
    friend constexpr Uint operator-(const Uint& a) { return Uint() - a; }

    friend constexpr Uint operator~(const Uint& a) {
        Uint r;
        for (std::size_t i = 0; i < limb_count; ++i) r.limbs_[i] = ~a.limbs_[i];
        r.limbs_[limb_count - 1] &= top_mask;
        return r;
    }
    friend constexpr Uint operator&(const Uint& a, const Uint& b) {
        Uint r;
        for (std::size_t i = 0; i < limb_count; ++i) r.limbs_[i] = a.limbs_[i] & b.limbs_[i];
        return r;
    }
    friend constexpr Uint operator|(const Uint& a, const Uint& b) {
        Uint r;
        for (std::size_t i = 0; i < limb_count; ++i) r.limbs_[i] = a.limbs_[i] | b.limbs_[i];
        return r;
    }
    friend constexpr Uint operator^(const Uint& a, const Uint& b) {
        Uint r;
        for (std::size_t i = 0; i < limb_count; ++i) r.limbs_[i] = a.limbs_[i] ^ b.limbs_[i];
        return r;
    }
    // Shifts by N or more give zero. Each limb takes the bits of two source limbs; (x >> 1) >> (63 - b) is
    // what a shift by 64 - b would give, and stays defined for b = 0.
    friend constexpr Uint operator<<(const Uint& a, unsigned s) {
        Uint r;
        if (s >= Bits) return r;
        const std::size_t limb_shift = s / 64;
        const unsigned bit_shift = s % 64;
        for (std::size_t i = limb_shift; i < limb_count; ++i) {
            const Limb below = i > limb_shift ? a.limbs_[i - limb_shift - 1] : 0;
            r.limbs_[i] = (a.limbs_[i - limb_shift] << bit_shift) | ((below >> 1) >> (63 - bit_shift));
        }
        r.limbs_[limb_count - 1] &= top_mask;
        return r;
    }
    friend constexpr Uint operator>>(const Uint& a, unsigned s) {
        Uint r;
        if (s >= Bits) return r;
        const std::size_t limb_shift = s / 64;
        const unsigned bit_shift = s % 64;
        for (std::size_t i = 0; i + limb_shift < limb_count; ++i) {
            const Limb above = i + limb_shift + 1 < limb_count ? a.limbs_[i + limb_shift + 1] : 0;
            r.limbs_[i] = (a.limbs_[i + limb_shift] >> bit_shift) | ((above << 1) << (63 - bit_shift));
        }
        return r;
    }

    constexpr Uint& operator+=(const Uint& b) { return *this = *this + b; }
    constexpr Uint& operator-=(const Uint& b) { return *this = *this - b; }
    constexpr Uint& operator*=(const Uint& b) { return *this = *this * b; }
    constexpr Uint& operator&=(const Uint& b) { return *this = *this & b; }
    constexpr Uint& operator|=(const Uint& b) { return *this = *this | b; }
    constexpr Uint& operator^=(const Uint& b) { return *this = *this ^ b; }
    constexpr Uint& operator<<=(unsigned s) { return *this = *this << s; }
    constexpr Uint& operator>>=(unsigned s) { return *this = *this >> s; }

    friend constexpr bool operator==(const Uint& a, const Uint& b) {
        Limb diff = 0;
        for (std::size_t i = 0; i < limb_count; ++i) diff |= a.limbs_[i] ^ b.limbs_[i];
        return diff == 0;
    }
    friend constexpr std::strong_ordering operator<=>(const Uint& a, const Uint& b) {
        if (a == b) return std::strong_ordering::equal;
        return a < b ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // a < b exactly when a - b borrows: one subtract-with-borrow chain, no branch per limb.
    friend constexpr bool operator<(const Uint& a, const Uint& b) {
        unsigned char borrow = 0;
        for (std::size_t i = 0; i < limb_count; ++i) detail::subtract_with_borrow(a.limbs_[i], b.limbs_[i], borrow);
        return borrow != 0;
    }
    friend constexpr bool operator>(const Uint& a, const Uint& b) { return b < a; }
    friend constexpr bool operator<=(const Uint& a, const Uint& b) { return !(b < a); }
    friend constexpr bool operator>=(const Uint& a, const Uint& b) { return !(a < b); }

    // Checked arithmetic: no value when the exact result leaves [0, 2^N).
    friend constexpr std::optional<Uint> checked_add(const Uint& a, const Uint& b) {
        // A sum that wrapped is a + b - 2^N, which is below a.
        Uint r = a + b;
        if (r < a) return std::nullopt;
        return r;
    }
    friend constexpr std::optional<Uint> checked_sub(const Uint& a, const Uint& b) {
        if (a < b) return std::nullopt;
        return a - b;
    }
    friend constexpr std::optional<Uint> checked_mul(const Uint& a, const Uint& b) {
        if (a.is_zero() || b.is_zero()) return Uint();
        if (a.bit_width() + b.bit_width() > Bits + 1) return std::nullopt;
        Uint r = a * b;
        if (a.bit_width() + b.bit_width() == Bits + 1) {
            // The product has N or N + 1 bits: it fits exactly when dividing it back gives a.
            if (r / b != a) return std::nullopt;
        }
        return r;
    }

private:
    template <unsigned>
    friend class Uint;

    static void divmod_into(const Uint& a, const Uint& b, Uint& q, Uint& r) {
        detail::divmod_limbs(a.limbs_, b.limbs_, q.limbs_, r.limbs_);
    }

    std::array<Limb, limb_count> limbs_{};
};

// The exact 2N-bit product.
template <unsigned Bits>
constexpr Uint<2 * Bits> widening_mul(const Uint<Bits>& a, const Uint<Bits>& b) {
    constexpr std::size_t n = Uint<Bits>::limb_count;
    std::array<std::uint64_t, Uint<2 * Bits>::limb_count> r{};
    for (std::size_t i = 0; i < n; ++i) {
        if (a.limb(i) == 0) continue;
        unsigned __int128 carry = 0;
        for (std::size_t j = 0; j < n; ++j) {
            unsigned __int128 p = (unsigned __int128)a.limb(i) * b.limb(j) + r[i + j] + carry;
            r[i + j] = std::uint64_t(p);
            carry = p >> 64;
        }
        if (i + n < r.size()) r[i + n] = std::uint64_t(carry);
    }
    return Uint<2 * Bits>::from_limbs(r);
}

// Quotient and remainder of a by a divisor of any width; a zero divisor is an internal fault.
template <unsigned A, unsigned B>
std::pair<Uint<A>, Uint<B>> divmod(const Uint<A>& a, const Uint<B>& b) {
    std::array<std::uint64_t, Uint<A>::limb_count> q;
    std::array<std::uint64_t, Uint<B>::limb_count> r;
    detail::divmod_limbs(a.limbs(), b.limbs(), q, r);
    return {Uint<A>::from_limbs(q), Uint<B>::from_limbs(r)};
}

using U8 = Uint<8>;
using U16 = Uint<16>;
using U32 = Uint<32>;
using U64 = Uint<64>;
using U128 = Uint<128>;
using U160 = Uint<160>;
using U256 = Uint<256>;
using U512 = Uint<512>;

}  // namespace ombrelix::num
