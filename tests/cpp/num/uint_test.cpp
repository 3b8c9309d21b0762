/*
 * Checks the fixed-width Uint and Int types. The tests cover text parsing with 0x, 0o and 0b
 * prefixes, wrapping and checked arithmetic, shifts and bit counts, division, powers of ten,
 * big-endian bytes, narrowing errors and wide_mul_div. Division is tested on random operands
 * against q·d + r = x and against the built-in unsigned __int128. Widths that are not multiples of
 * 64 (24, 56, 96, 160) are exercised to show they keep their own width. The random tests use fixed
 * seeds, so failures repeat.
 */
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ombrelix/num/int.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/num/wide_mul_div.hpp"

namespace ombrelix::num {
namespace {

// Dereferences without checking; use it only for texts known to parse.
U256 u256(const char* text) { return *U256::parse(text); }

TEST(Uint, TextForms) {
    struct Case {
        const char* input;
        const char* decimal;
        const char* hex;
    };
    // Prefixes are accepted in either case ("0xF4240", "0B101"). 2^96 shows in hex as 1 followed
    // by 24 zeros.
    const Case cases[] = {
        {"0", "0", "0x0"},
        {"1000000", "1000000", "0xf4240"},
        {"0xF4240", "1000000", "0xf4240"},
        {"0o17", "15", "0xf"},
        {"0B101", "5", "0x5"},
        {"79228162514264337593543950336", "79228162514264337593543950336", "0x1000000000000000000000000"},
        {"0xffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         "115792089237316195423570985008687907853269984665640564039457584007913129639935",
         "0xffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"},
    };
    for (const Case& c : cases) {
        U256 v = u256(c.input);
        EXPECT_EQ(v.to_string(), c.decimal) << c.input;
        EXPECT_EQ(v.to_hex(), c.hex) << c.input;
    }
}

TEST(Uint, ParseRefusals) {
    EXPECT_EQ(U256::parse("").error(), ParseStatus::Empty);
    // A prefix with no digits counts as Empty, not as an invalid digit.
    EXPECT_EQ(U256::parse("0x").error(), ParseStatus::Empty);
    EXPECT_EQ(U256::parse("12a").error(), ParseStatus::InvalidDigit);
    // The unsigned parser takes no sign, so '-' is an invalid digit.
    EXPECT_EQ(U256::parse("-1").error(), ParseStatus::InvalidDigit);
    EXPECT_EQ(U256::parse("0b102").error(), ParseStatus::InvalidDigit);
    EXPECT_EQ(U256::parse("115792089237316195423570985008687907853269984665640564039457584007913129639936").error(),
              ParseStatus::TooLarge);
    // 2^160 does not fit U160, while 2^160 − 1 fills all 160 bits.
    EXPECT_EQ(U160::parse("0x10000000000000000000000000000000000000000").error(), ParseStatus::TooLarge);
    EXPECT_EQ(U160::parse("0xffffffffffffffffffffffffffffffffffffffff")->bit_width(), 160u);
}

TEST(Uint, WrappingAndCheckedArithmetic) {
    const U256 max = U256::max();
    EXPECT_EQ(max + U256(1u), U256());
    EXPECT_EQ(U256() - U256(1u), max);
    // (2^256 − 1)^2 = 2^512 − 2^257 + 1, which wraps to 1 modulo 2^256.
    EXPECT_EQ(max * max, U256(1u));
    EXPECT_FALSE(checked_add(max, U256(1u)));
    EXPECT_FALSE(checked_sub(U256(), U256(1u)));
    EXPECT_EQ(*checked_sub(U256(5u), U256(5u)), U256());
    // 2^128 · 2^128 = 2^256 overflows by one bit, while 2^127 · 2^128 = 2^255 fits.
    EXPECT_FALSE(checked_mul(U256::power_of_two(128), U256::power_of_two(128)));
    EXPECT_EQ(*checked_mul(U256::power_of_two(127), U256::power_of_two(128)), U256::power_of_two(255));
    // Widths that are not multiples of 64 wrap at their own width.
    EXPECT_EQ(U160::max() + U160(1u), U160());
    EXPECT_FALSE(checked_add(U160::max(), U160(1u)));
    // 0xffffff + 2 = 2^24 + 1, which wraps to 1 at 24 bits.
    EXPECT_EQ(Uint<24>(0xffffffu) + Uint<24>(2u), Uint<24>(1u));
}

TEST(Uint, ShiftsAndBitCounts) {
    const U256 one(1u);
    EXPECT_EQ((one << 255) >> 255, one);
    // Shifting by the width or more gives zero, for left and right shifts alike.
    EXPECT_EQ(one << 256, U256());
    EXPECT_EQ(U256::max() >> 300, U256());
    // Zero counts as the full width of zeros from either end.
    EXPECT_EQ(U256().countl_zero(), 256u);
    EXPECT_EQ(U256().countr_zero(), 256u);
    EXPECT_EQ((one << 200).countr_zero(), 200u);
    // Counted within 160 bits, not within the limbs that hold them.
    EXPECT_EQ(U160(1u).countl_zero(), 159u);
    // 3 << 70 sets bits 70 and 71, so the width is 72.
    EXPECT_EQ((U128(3u) << 70).bit_width(), 72u);
}

TEST(Uint, DivisionMatchesIdentityOnRandomOperands) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::array<std::uint64_t, 4> a{}, b{};
        // Each operand gets 1 to 4 random limbs. Divisor limbs are also shifted right by random
        // amounts, so divisors vary widely in size.
        const int a_limbs = 1 + int(rng() % 4), b_limbs = 1 + int(rng() % 4);
        for (int k = 0; k < a_limbs; ++k) a[k] = rng();
        for (int k = 0; k < b_limbs; ++k) b[k] = rng() >> (rng() % 64);
        const U256 x = U256::from_limbs(a), d = U256::from_limbs(b);
        // A zero divisor would throw InternalFault, so it is skipped.
        if (d.is_zero()) continue;
        auto [q, r] = divmod(x, d);
        EXPECT_LT(r, d);
        EXPECT_EQ(q * d + r, x);
        EXPECT_EQ(x / d, q);
        EXPECT_EQ(x % d, r);
    }
}

TEST(Uint, DivisionOfWideOperandsWithExtremeLimbs) {
    // Limbs of all ones, lone top bits and zeros drive the rare corrections of long division.
    std::mt19937_64 rng(3);
    const std::uint64_t patterns[] = {0, 1, ~0ull, 1ull << 63, (1ull << 63) - 1, ~0ull - 1};
    auto limb = [&] { return rng() % 3 == 0 ? rng() : patterns[rng() % 6]; };
    for (int i = 0; i < 20000; ++i) {
        std::array<std::uint64_t, 8> a{};
        std::array<std::uint64_t, 4> b{};
        for (auto& l : a) l = limb();
        for (auto& l : b) l = limb();
        // Setting the low bit of one random limb makes the divisor nonzero.
        b[rng() % 4] |= 1;
        const U512 x = U512::from_limbs(a);
        const U256 d = U256::from_limbs(b);
        auto [q, r] = divmod(x, d);
        EXPECT_LT(r, d);
        // Checked in U512, so q·d + r cannot wrap.
        EXPECT_EQ(q * U512(d) + U512(r), x);
    }
}

TEST(Uint, DivisionAgreesWithBuiltin128) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 2000; ++i) {
        unsigned __int128 x = (unsigned __int128)rng() << 64 | rng();
        // The shift of up to 127 bits gives divisors from full width down to a single bit.
        unsigned __int128 y = ((unsigned __int128)rng() << 64 | rng()) >> (rng() % 128);
        if (y == 0) continue;
        const U128 a = U128::from_limbs({std::uint64_t(x), std::uint64_t(x >> 64)});
        const U128 b = U128::from_limbs({std::uint64_t(y), std::uint64_t(y >> 64)});
        const U128 q = a / b;
        EXPECT_EQ(q.limb(0), std::uint64_t(x / y));
        EXPECT_EQ(q.limb(1), std::uint64_t((x / y) >> 64));
    }
}

TEST(Uint, AdditionSubtractionAndOrderAgreeWithBuiltin128) {
    std::mt19937_64 rng(12);
    for (int i = 0; i < 2000; ++i) {
        const unsigned __int128 x = ((unsigned __int128)rng() << 64 | rng()) >> (rng() % 128);
        // Every seventh round takes y = x, so equal operands and a zero difference are covered.
        const unsigned __int128 y = i % 7 == 0 ? x : ((unsigned __int128)rng() << 64 | rng()) >> (rng() % 128);
        const U128 a = U128::from_limbs({std::uint64_t(x), std::uint64_t(x >> 64)});
        const U128 b = U128::from_limbs({std::uint64_t(y), std::uint64_t(y >> 64)});
        const unsigned __int128 sum = x + y;
        const unsigned __int128 difference = x - y;
        EXPECT_EQ(a + b, U128::from_limbs({std::uint64_t(sum), std::uint64_t(sum >> 64)}));
        EXPECT_EQ(a - b, U128::from_limbs({std::uint64_t(difference), std::uint64_t(difference >> 64)}));
        EXPECT_EQ(a < b, x < y);
        EXPECT_EQ(a <= b, x <= y);
        EXPECT_EQ(a > b, x > y);
        EXPECT_EQ(a >= b, x >= y);
        EXPECT_EQ(a <=> b, x <=> y);
        // s runs up to 129, so shifts of 128 and 129 are expected to give zero. The conditional
        // keeps the built-in x << s, undefined at 128 or more, from being evaluated there.
        const unsigned s = unsigned(rng() % 130);
        EXPECT_EQ(a << s, s >= 128 ? U128() : U128::from_limbs({std::uint64_t(x << s), std::uint64_t((x << s) >> 64)}));
        EXPECT_EQ(a >> s, s >= 128 ? U128() : U128::from_limbs({std::uint64_t(x >> s), std::uint64_t((x >> s) >> 64)}));
    }
    // The same operations evaluated by the compiler.
    static_assert(U256::from_literal("0xffffffffffffffff") + U256(1u) == U256::power_of_two(64));
    static_assert(U256::power_of_two(64) - U256(1u) == U256::from_literal("0xffffffffffffffff"));
    static_assert(U256(3u) < U256::power_of_two(200) && !(U256::power_of_two(200) < U256(3u)));
}

TEST(Uint, FromBuiltin128AndPowersOfTen) {
    const unsigned __int128 top = ~static_cast<unsigned __int128>(0);
    EXPECT_EQ(U256::from_u128(top), U256::power_of_two(128) - U256(1u));
    // Limbs are given least significant first: {7, 5} is 5·2^64 + 7.
    EXPECT_EQ(U128::from_u128(static_cast<unsigned __int128>(5) << 64 | 7), U128::from_limbs({7, 5}));
    EXPECT_EQ(U256::power_of_ten(0), U256(1u));
    EXPECT_EQ(U256::power_of_ten(28), u256("10000000000000000000000000000"));
    // 10^77 is below 2^256 (about 1.16e77), so it is the largest power of ten that fits.
    EXPECT_EQ(U256::power_of_ten(77), u256(("1" + std::string(77, '0')).c_str()));
    // Every power, wrapping past the width as the products of tens do.
    U256 ten_times = U256(1u);
    Uint<96> narrow_ten_times = Uint<96>(1u);
    // Products wrap from 10^78 for U256, and from 10^29 for Uint<96> (2^96 is about 7.9e28).
    // power_of_ten must match these wrapped products at every k.
    for (unsigned k = 0; k <= 100; ++k) {
        EXPECT_EQ(U256::power_of_ten(k), ten_times) << k;
        EXPECT_EQ(Uint<96>::power_of_ten(k), narrow_ten_times) << k;
        ten_times = ten_times * U256(10u);
        narrow_ten_times = narrow_ten_times * Uint<96>(10u);
    }
}

TEST(Uint, DivisionByZeroIsAnInternalFault) { EXPECT_THROW((void)(U256(1u) / U256()), InternalFault); }

TEST(Uint, BigEndianBytes) {
    std::array<std::uint8_t, 4> bytes{};
    // Most significant byte first: 16 lands in the last of the four bytes.
    U32(16u).to_be_bytes(bytes);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0, 0, 0, 16}));
    std::array<std::uint8_t, 20> price{};
    // Byte 0 becomes the top byte of the 160-bit value and byte 19 the lowest.
    price[0] = 0xab;
    price[19] = 0x01;
    EXPECT_EQ(U160::from_be_bytes(price).to_hex(), "0xab00000000000000000000000000000000000001");
}

TEST(Uint, NarrowingReportsTheTargetWidth) {
    EXPECT_EQ(U256::power_of_two(128).narrow<128>().error().text(),
              "Uint conversion error: Value is too large for Uint<128>");
    EXPECT_EQ(*U256(7u).narrow<128>(), U128(7u));
    EXPECT_EQ(I256(-1).to_unsigned<32>().error().text(),
              "Uint conversion error: Negative values cannot be represented as Uint<32>");
    // Int<256> reaches only 2^255 − 1, so 2^255 does not convert.
    EXPECT_EQ(I256::from_unsigned(U256::power_of_two(255)).error().text(),
              "Uint conversion error: Value is too large for Int<256>");
    EXPECT_EQ(I256(-5).narrow<128>().value(), I128(-5));
}

TEST(Int, SignedArithmetic) {
    EXPECT_EQ(I256(-5).to_string(), "-5");
    EXPECT_EQ(I256(-5) + I256(7), I256(2));
    // Division truncates toward zero: -7 / 2 is -3, and the remainder -1 takes the dividend's
    // sign.
    EXPECT_EQ(I256(-7) / I256(2), I256(-3));
    EXPECT_EQ(I256(-7) % I256(2), I256(-1));
    EXPECT_EQ(I256(-256) >> 4, I256(-16));
    // The shift fills with the sign bit, so -1 stays -1 even at 255.
    EXPECT_EQ(I256(-1) >> 255, I256(-1));
    EXPECT_EQ(I256(-3) >> 1, I256(-2));  // arithmetic shift rounds toward negative infinity
    EXPECT_LT(I256(-1), I256(0));
    // |−2^127| = 2^127 fits the unsigned type; negating the minimum wraps back to itself.
    EXPECT_EQ(I128::min().unsigned_abs(), U128::power_of_two(127));
    EXPECT_EQ(-I128::min(), I128::min());
    EXPECT_EQ(I56(-1).to_i64(), -1);
    // I24 holds ±2^23, so -887272 fits.
    EXPECT_EQ(I24(-887272).to_string(), "-887272");
    EXPECT_EQ(I256(I24(-3)), I256(-3));
}

TEST(Int, CheckedArithmeticAndParsing) {
    EXPECT_FALSE(checked_add(I128::max(), I128(1)));
    EXPECT_FALSE(checked_sub(I128::min(), I128(1)));
    // −1 − (2^127 − 1) = −2^127, exactly the minimum.
    EXPECT_EQ(*checked_sub(I128(-1), I128::max()), I128::min());
    // −2^127 · −1 = 2^127 exceeds the maximum by one.
    EXPECT_FALSE(checked_mul(I128::min(), I128(-1)));
    EXPECT_EQ(*checked_mul(I128(-3), I128(4)), I128(-12));
    // −2^23 parses to the minimum, while +2^23 is one too large.
    EXPECT_EQ(*I24::parse("-8388608"), I24::min());
    EXPECT_EQ(I24::parse("8388608").error(), ParseStatus::TooLarge);
    EXPECT_EQ(*I256::parse("+0x10"), I256(16));
}

// wide_mul_div divides the full 512-bit product. fits tells whether the quotient fits 256 bits,
// and remainder whether any rest was left.
TEST(WideMulDiv, QuotientRangeAndRemainder) {
    const U256 max = U256::max();
    WideQuotient q = wide_mul_div(max, max, max);
    EXPECT_TRUE(q.fits);
    EXPECT_EQ(q.value, max);
    EXPECT_FALSE(q.remainder);
    // 2^255 · 2 / 1 = 2^256, one bit beyond the width.
    EXPECT_FALSE(wide_mul_div(U256::power_of_two(255), U256(2u), U256(1u)).fits);
    q = wide_mul_div(u256("1000"), u256("3"), U256::power_of_two(3));  // shift path
    EXPECT_EQ(q.value, U256(375u));
    EXPECT_FALSE(q.remainder);
    // 1001 · 3 / 8 = 3003 / 8 = 375.375, so the value is truncated to 375 with a rest.
    q = wide_mul_div(u256("1001"), u256("3"), U256::power_of_two(3));
    EXPECT_EQ(q.value, U256(375u));
    EXPECT_TRUE(q.remainder);
    // Quotient 2^256 - 1 with a remainder: (m - 1)^2 = (m - 2) * m + 1 for m = 2^256 - 1.
    q = wide_mul_div(max - U256(1u), max - U256(1u), max - U256(2u));
    EXPECT_TRUE(q.fits);
    EXPECT_EQ(q.value, max);
    EXPECT_TRUE(q.remainder);
}

}  // namespace
}  // namespace ombrelix::num
