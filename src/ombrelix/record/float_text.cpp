/*
 * Formats doubles as text and converts 128-bit integers to and from decimal digits.
 * shortest_digits turns a double into its shortest round-trip digit string and a decimal-point
 * position k. Both json_float_chars and plain_float_text lay out those same digits: the JSON form
 * picks positional or exponent notation from k, while the plain form is always positional.
 * CharSink lets the JSON layout write straight into a caller's fixed buffer, which
 * append_json_float and json_float_text wrap into strings.
 */
#include "ombrelix/record/float_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::record {
namespace {

// The shortest round-trip digits of |v| (v finite, non-zero) and k, the position of the decimal point
// counted from the left of the digits (value = 0.d1d2...dn * 10^k).
struct Digits {
    char digits[32];
    int n = 0;
    int k = 0;
};

// std::to_chars in scientific format without a precision gives the shortest text that reads back
// to the same double, and the digits are copied without the point. For 1234.5 the text
// "1.2345e+03" gives digits 12345, n = 5, exp10 = 3 and k = 4.
Digits shortest_digits(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    Digits d;
    const char* p = buf;
    const char* end = res.ptr;
    while (p < end && *p != 'e') {
        if (*p != '.') d.digits[d.n++] = *p;
        ++p;
    }
    int exp10 = 0;
    // The '+' of a positive exponent is stepped over because std::from_chars accepts a leading '-'
    // but not '+'.
    if (p < end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp10);
    // Drop trailing zeros that scientific formatting may keep ("1e+16" has none, but be safe).
    while (d.n > 1 && d.digits[d.n - 1] == '0') --d.n;
    // Scientific text has one digit before its point, while k counts from the left of all the
    // digits, hence the +1.
    d.k = exp10 + 1;
    return d;
}

}  // namespace

namespace {
// Appends to a fixed buffer the way std::string would.
struct CharSink {
    // Nothing is bounds-checked, so the caller's buffer must hold the whole text.
    char* p;
    CharSink& operator+=(char c) {
        *p++ = c;
        return *this;
    }
    CharSink& operator+=(const char* s) {
        while (*s) *p++ = *s++;
        return *this;
    }
    void append(const char* s, int n) {
        std::memcpy(p, s, static_cast<std::size_t>(n));
        p += n;
    }
    void append(std::size_t n, char c) {
        std::memset(p, c, n);
        p += n;
    }
    void append(const char* b, const char* e) { append(b, static_cast<int>(e - b)); }
};
}  // namespace

std::size_t json_float_chars(char* buf, double v) {
    CharSink out{buf};
    // The sign comes from signbit, so -0.0 prints as "-0.0".
    if (std::signbit(v)) out += '-';
    if (v == 0) {
        out += "0.0";
        return static_cast<std::size_t>(out.p - buf);
    }
    const Digits d = shortest_digits(v);
    const int n = d.n;
    const int k = d.k;
    // 100 has digits 1, n = 1 and k = 3, and prints "100.0". 1e16 has k = 17, so it falls to the
    // exponent form "1e16".
    if (n <= k && k <= 16) {
        // Whole value: the digits, zeros up to the point, ".0".
        out.append(d.digits, n);
        out.append(static_cast<std::size_t>(k - n), '0');
        out += ".0";
    } else if (0 < k && k <= 16) {
        out.append(d.digits, k);
        out += '.';
        out.append(d.digits + k, n - k);
    } else if (-5 < k && k <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-k), '0');
        out.append(d.digits, n);
    } else {
        out += d.digits[0];
        if (n > 1) {
            out += '.';
            out.append(d.digits + 1, n - 1);
        }
        out += 'e';
        char exp[16];
        // The exponent is k - 1 with no '+' sign: 1.5e-7 has digits 15 and k = -6, and prints
        // "1.5e-7".
        auto res = std::to_chars(exp, exp + sizeof exp, k - 1);
        out.append(exp, res.ptr);
    }
    return static_cast<std::size_t>(out.p - buf);
}

void append_json_float(std::string& out, double v) {
    char buf[40];
    out.append(buf, json_float_chars(buf, v));
}

std::string json_float_text(double v) {
    std::string out;
    append_json_float(out, v);
    return out;
}

// Unlike the JSON layout there is no exponent form, however large or small k is: 1e-7 (k = -6)
// prints "0.0000001".
std::string plain_float_text(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    std::string out;
    if (std::signbit(v)) out += '-';
    if (v == 0) {
        out += "0.0";
        return out;
    }
    const Digits d = shortest_digits(v);
    const int n = d.n;
    const int k = d.k;
    if (k <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-k), '0');
        out.append(d.digits, n);
    } else if (k < n) {
        out.append(d.digits, k);
        out += '.';
        out.append(d.digits + k, n - k);
    } else {
        out.append(d.digits, n);
        out.append(static_cast<std::size_t>(k - n), '0');
        out += ".0";
    }
    return out;
}

std::string u128_text(unsigned __int128 v) {
    char buf[48];
    // Digits are written backwards from the buffer's end, and the do-while makes 0 print as "0".
    // 2^128 has 39 digits, which fit in the 48 bytes.
    char* p = buf + sizeof buf;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    return std::string(p, buf + sizeof buf);
}

std::string i128_text(__int128 v) {
    if (v >= 0) return u128_text(static_cast<unsigned __int128>(v));
    // Negating in unsigned arithmetic gives the magnitude even for the most negative value, whose
    // signed negation would overflow.
    std::string out = u128_text(-static_cast<unsigned __int128>(v));
    out.insert(out.begin(), '-');
    return out;
}

std::optional<unsigned __int128> parse_u128_digits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned __int128 v = 0;
    for (char c : text) {
        if (!ascii::is_digit(c)) return std::nullopt;
        const auto d = static_cast<unsigned>(c - '0');
        // v * 10 + d fits exactly when v <= (max - d) / 10, and this is tested before multiplying
        // so nothing wraps. Empty text, a sign or any non-digit gives nullopt.
        if (v > (~static_cast<unsigned __int128>(0) - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace ombrelix::record
