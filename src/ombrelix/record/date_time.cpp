/*
 * Converts between UtcDateTime, seconds since the epoch plus nanoseconds, and the proleptic
 * Gregorian calendar, and reads and writes it as RFC 3339 text. Parsing first tries
 * parse_canonical, a fixed-position reader for the exact form format_rfc3339 writes, and falls
 * back to a lenient Scanner-based reader that allows blanks, Unicode spaces, signed years and
 * offsets. Both paths end in utc_from_civil, which validates the fields. A leap second is held as
 * second 59 with nanoseconds of one billion or more, which format_rfc3339 writes back as second
 * 60.
 */
#include "ombrelix/record/date_time.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::record {
namespace {

// Error texts returned by the scanner and parsers; parse_rfc3339 wraps them into a ReadError.
constexpr std::string_view kTooShort = "premature end of input";
constexpr std::string_view kInvalid = "input contains invalid characters";
constexpr std::string_view kTooLong = "trailing input";
constexpr std::string_view kOutOfRange = "input is out of range";

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Years are shifted to start in March so the leap day falls last; a 400-year era has 146097
    // days. Traced for 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 +
    // 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of days_from_civil: day 0 gives 1970-01-01 and day -1 gives 1969-12-31, the era
// division rounding down for negative days.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool leap_year(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must lie in 1..12, as it indexes the table.
unsigned days_in_month(std::int64_t y, unsigned m) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap_year(y) ? 29 : days[m - 1];
}

// The lenient reader works through the text as the parser of RFC 3339 date-times does.
class Scanner {
public:
    // The scanner holds a view and consumes it from the front, so the text must outlive it.
    explicit Scanner(std::string_view s) : s_(s) {}

    std::string_view rest() const { return s_; }
    bool empty() const { return s_.empty(); }
    char front() const { return s_.front(); }
    void drop(std::size_t n) { s_.remove_prefix(n); }

    // Skips white space (ASCII blanks and the Unicode spaces).
    void trim() {
        for (;;) {
            if (s_.empty()) return;
            const auto c = static_cast<unsigned char>(s_[0]);
            if (c == ' ' || (c >= 0x09 && c <= 0x0d)) {
                s_.remove_prefix(1);
                continue;
            }
            if (c < 0xc2) return;  // no Unicode space starts below this byte
            const std::size_t n = unicode_space(s_);
            if (n == 0) return;
            s_.remove_prefix(n);
        }
    }

    // Between min and max digits; a number too large for 64 bits is out of range.
    Result<std::int64_t, std::string> number(std::size_t min, std::size_t max) {
        if (s_.size() < min) return err(std::string(kTooShort));
        std::int64_t n = 0;
        std::size_t i = 0;
        for (; i < s_.size() && i < max; ++i) {
            const char c = s_[i];
            if (!ascii::is_digit(c)) {
                if (i < min) return err(std::string(kInvalid));
                break;
            }
            if (n > (INT64_MAX - (c - '0')) / 10) return err(std::string(kOutOfRange));
            n = n * 10 + (c - '0');
        }
        s_.remove_prefix(i);
        return n;
    }

    Result<void, std::string> literal(char c) {
        if (s_.empty()) return err(std::string(kTooShort));
        if (s_[0] != c) return err(std::string(kInvalid));
        s_.remove_prefix(1);
        return {};
    }

private:
    // Returns the byte length of the entry that prefixes s, or 0 when none does, so trim drops the
    // whole multi-byte sequence.
    static std::size_t unicode_space(std::string_view s) {
        static constexpr std::string_view spaces[] = {"\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80",
                                                      "\xe2\x80\x81", "\xe2\x80\x82", "\xe2\x80\x83", "\xe2\x80\x84",
                                                      "\xe2\x80\x85", "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88",
                                                      "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8", "\xe2\x80\xa9",
                                                      "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80"};
        for (std::string_view sp : spaces)
            if (s.substr(0, sp.size()) == sp) return sp.size();
        return 0;
    }

    std::string_view s_;
};

// Errors pass through unchanged; only a parsed number outside [lo, hi] becomes out of range.
Result<std::int64_t, std::string> ranged(Result<std::int64_t, std::string> v, std::int64_t lo, std::int64_t hi) {
    if (!v) return v;
    if (*v < lo || *v > hi) return err(std::string(kOutOfRange));
    return v;
}

// An offset in seconds east of UTC: Z, z, or a sign, two hour digits, colons or blanks, two minute digits.
Result<std::int64_t, std::string> offset(Scanner& s) {
    if (!s.empty() && (s.front() == 'Z' || s.front() == 'z')) {
        s.drop(1);
        return std::int64_t{0};
    }
    bool negative;
    const std::string_view rest = s.rest();
    if (rest.empty()) return err(std::string(kTooShort));
    if (rest[0] == '+') {
        negative = false;
        s.drop(1);
    } else if (rest[0] == '-') {
        negative = true;
        s.drop(1);
    } else if (rest.substr(0, 3) == "\xe2\x88\x92") {  // U+2212 MINUS SIGN
        negative = true;
        s.drop(3);
    } else {
        return err(std::string(kInvalid));
    }
    auto two_digits = [&](std::string_view t, int& a, int& b) -> bool {
        if (t.size() < 2) return false;
        a = static_cast<unsigned char>(t[0]);
        b = static_cast<unsigned char>(t[1]);
        return true;
    };
    int h1, h2;
    if (!two_digits(s.rest(), h1, h2)) return err(std::string(kTooShort));
    if (!ascii::is_digit(h1) || !ascii::is_digit(h2)) return err(std::string(kInvalid));
    const int hours = (h1 - '0') * 10 + (h2 - '0');
    s.drop(2);
    // Any run of colons and blanks, even none, may separate hours from minutes, so +0530 and +05 :
    // 30 both give 19800 seconds.
    while (!s.empty()) {
        const char c = s.front();
        if (c == ':' || c == ' ' || (c >= 0x09 && c <= 0x0d))
            s.drop(1);
        else
            break;
    }
    int m1, m2;
    if (!two_digits(s.rest(), m1, m2)) return err(std::string(kTooShort));
    if (!ascii::is_digit(m2) || !ascii::is_digit(m1)) return err(std::string(kInvalid));
    // Minutes stop at 59 through their first digit; hours are not bounded here, so +99:00 gives
    // 356400, refused later by the one-day limit.
    if (m1 > '5') return err(std::string(kOutOfRange));
    const int minutes = (m1 - '0') * 10 + (m2 - '0');
    s.drop(2);
    const std::int64_t secs = hours * 3600 + minutes * 60;
    return negative ? -secs : secs;
}

}  // namespace

// The second must be 0..59, a leap second arriving through nanos, which is not checked here; days
// times 86400 plus the time of day gives the count.
std::optional<UtcDateTime> utc_from_civil(const CivilTime& t) {
    if (t.year < kMinYear || t.year > kMaxYear || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > days_in_month(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    const std::int64_t days = days_from_civil(t.year, t.month, t.day);
    return UtcDateTime{days * 86400 + t.hour * 3600 + t.minute * 60 + t.second, t.nanos};
}

bool within_calendar(const UtcDateTime& t) {
    // The bounds are computed once, on the first call, from the first and last instants of the
    // supported years.
    static const UtcDateTime first = *utc_from_civil({kMinYear, 1, 1, 0, 0, 0, 0});
    static const UtcDateTime last = *utc_from_civil({kMaxYear, 12, 31, 23, 59, 59, 999'999'999});
    return first <= t && t <= last;
}

CivilTime civil_from_utc(const UtcDateTime& t) {
    // Division truncates toward zero, so a negative remainder moves into the previous day: -1
    // gives day -1 and second 86399, 1969-12-31 23:59:59.
    std::int64_t days = t.seconds / 86400;
    std::int64_t secs = t.seconds % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    CivilTime c;
    civil_from_days(days, c.year, c.month, c.day);
    c.hour = static_cast<unsigned>(secs / 3600);
    c.minute = static_cast<unsigned>(secs / 60 % 60);
    c.second = static_cast<unsigned>(secs % 60);
    c.nanos = t.nanos;
    return c;
}

namespace {

// Writes exactly width digits right to left, zero-padded; higher digits of v are dropped.
char* put_digits(char* p, std::uint64_t v, int width) {
    for (int k = width - 1; k >= 0; --k) {
        p[k] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return p + width;
}

}  // namespace

std::string format_rfc3339(const UtcDateTime& t) {
    const CivilTime c = civil_from_utc(t);
    unsigned second = c.second;
    std::uint32_t nanos = c.nanos;
    if (nanos >= 1000000000u) {
        // A leap second is written as second 60.
        second += 1;
        nanos -= 1000000000u;
    }
    char buf[48];
    char* p = buf;
    // Years 0..9999 take four plain digits; others get a sign and at least four digits, so -1 is
    // written -0001 and 10000 +10000.
    if (c.year >= 0 && c.year <= 9999) {
        p = put_digits(p, static_cast<std::uint64_t>(c.year), 4);
    } else {
        const std::string year = fmt::format("{:+05}", c.year);
        std::memcpy(p, year.data(), year.size());
        p += year.size();
    }
    *p++ = '-';
    p = put_digits(p, c.month, 2);
    *p++ = '-';
    p = put_digits(p, c.day, 2);
    *p++ = 'T';
    p = put_digits(p, c.hour, 2);
    *p++ = ':';
    p = put_digits(p, c.minute, 2);
    *p++ = ':';
    p = put_digits(p, second, 2);
    // The fraction takes the fewest of 3, 6 or 9 digits that is exact: 500000000 ns is .500, 1500
    // ns is .000001500.
    if (nanos != 0) {
        *p++ = '.';
        if (nanos % 1000000 == 0)
            p = put_digits(p, nanos / 1000000, 3);
        else if (nanos % 1000 == 0)
            p = put_digits(p, nanos / 1000, 6);
        else
            p = put_digits(p, nanos, 9);
    }
    *p++ = 'Z';
    return std::string(buf, p);
}

namespace {

// The text as this system writes it (four-digit year, two-digit fields, "T", optional 3/6/9 fraction
// digits, "Z"): read without the lenient scanner. Anything else takes the lenient road.
std::optional<UtcDateTime> parse_canonical(std::string_view s) {
    // Only lengths 20, 24, 27 and 30 pass, with fixed separators; a second of 60, an offset or any
    // blank fails here and goes to the lenient reader. Three fraction digits are scaled by
    // 1000000, six by 1000.
    auto digits = [&](std::size_t at, std::size_t n, unsigned& out) {
        out = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const char c = s[at + k];
            if (!ascii::is_digit(c)) return false;
            out = out * 10 + static_cast<unsigned>(c - '0');
        }
        return true;
    };
    if (s.size() < 20 || s.back() != 'Z' || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    unsigned y, mo, d, h, mi, sec;
    if (!digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d) || !digits(11, 2, h) || !digits(14, 2, mi) ||
        !digits(17, 2, sec) || sec > 59)
        return std::nullopt;
    std::uint32_t nanos = 0;
    const std::size_t frac = s.size() - 20;
    if (frac != 0) {
        if (s[19] != '.' || (frac != 4 && frac != 7 && frac != 10)) return std::nullopt;
        unsigned f;
        if (!digits(20, frac - 1, f)) return std::nullopt;
        nanos = f * (frac == 4 ? 1000000u : frac == 7 ? 1000u : 1u);
    } else if (s.size() != 20) {
        return std::nullopt;
    }
    return utc_from_civil(CivilTime{y, mo, d, h, mi, sec, nanos});
}

// Each field is read with trims around it, so blanks may surround dashes and colons, but the
// date-time separator is one character with no trim before it.
Result<UtcDateTime, std::string> parse_rfc3339_text(std::string_view text) {
    Scanner s(text);
    CivilTime c;
    // The date: a year of one to four digits (or signed, any length), then "-" month "-" day.
    s.trim();
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        const bool negative = s.front() == '-';
        s.drop(1);
        const std::int64_t y = OMBRELIX_TRY(s.number(1, SIZE_MAX));
        c.year = negative ? -y : y;
    } else {
        c.year = OMBRELIX_TRY(s.number(1, 4));
    }
    // Years beyond 32 bits are refused early; the calendar limits are checked after the offset is
    // applied.
    if (c.year < INT32_MIN || c.year > INT32_MAX) return err(std::string(kOutOfRange));
    s.trim();
    OMBRELIX_TRY(s.literal('-'));
    s.trim();
    c.month = static_cast<unsigned>(OMBRELIX_TRY(ranged(s.number(1, 2), 1, 12)));
    s.trim();
    OMBRELIX_TRY(s.literal('-'));
    s.trim();
    c.day = static_cast<unsigned>(OMBRELIX_TRY(ranged(s.number(1, 2), 1, 31)));
    // One separator: "T", "t" or a space.
    if (s.empty()) return err(std::string(kTooShort));
    if (s.front() != 'T' && s.front() != 't' && s.front() != ' ') return err(std::string(kInvalid));
    s.drop(1);
    // The time: hour ":" minute ":" second, then an optional fraction of which nine digits count.
    s.trim();
    c.hour = static_cast<unsigned>(OMBRELIX_TRY(ranged(s.number(1, 2), 0, 23)));
    s.trim();
    OMBRELIX_TRY(s.literal(':'));
    s.trim();
    c.minute = static_cast<unsigned>(OMBRELIX_TRY(ranged(s.number(1, 2), 0, 59)));
    s.trim();
    OMBRELIX_TRY(s.literal(':'));
    s.trim();
    const auto second = static_cast<unsigned>(OMBRELIX_TRY(ranged(s.number(1, 2), 0, 60)));
    std::uint32_t nanos = 0;
    if (!s.empty() && s.front() == '.') {
        s.drop(1);
        const std::size_t before = s.rest().size();
        const std::int64_t digits = OMBRELIX_TRY(s.number(1, 9));
        static constexpr std::uint32_t scale[] = {0, 100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
        // The scale follows how many digits were read: ".5" gives 5 * 100000000 = 500000000 ns;
        // digits past the ninth are skipped.
        nanos = static_cast<std::uint32_t>(digits) * scale[before - s.rest().size()];
        while (!s.empty() && ascii::is_digit(s.front())) s.drop(1);
    }
    s.trim();
    // The offset: Z, UTC in any case, or a signed hours-and-minutes offset.
    std::int64_t off = 0;
    const std::string_view rest = s.rest();
    // Case is folded by setting bit 0x20, so UTC, utc and Utc all mean offset zero.
    if (rest.size() >= 3 && (rest[0] | 0x20) == 'u' && (rest[1] | 0x20) == 't' && (rest[2] | 0x20) == 'c') {
        s.drop(3);
    } else {
        off = OMBRELIX_TRY(offset(s));
    }
    s.trim();
    if (!s.empty()) return err(std::string(kTooLong));
    if (off <= -86400 || off >= 86400) return err(std::string(kOutOfRange));
    // A second of 60 becomes 59 plus a billion nanoseconds, so utc_from_civil's 0..59 check still
    // passes.
    c.second = second == 60 ? 59 : second;
    c.nanos = nanos + (second == 60 ? 1000000000u : 0u);
    const std::optional<UtcDateTime> local = utc_from_civil(c);
    if (!local) return err(std::string(kOutOfRange));
    // The offset is subtracted to reach UTC: 10:00 at +02:00 becomes 08:00Z. The year is checked
    // again because this shift can cross the first or last supported year.
    UtcDateTime utc{local->seconds - off, local->nanos};
    const CivilTime back = civil_from_utc(utc);
    if (back.year < kMinYear || back.year > kMaxYear) return err(std::string(kOutOfRange));
    return utc;
}

}  // namespace

Result<UtcDateTime, ReadError> parse_rfc3339(std::string_view text) {
    // Any other text, or canonical text with bad fields, is retried by the lenient reader, whose
    // error text becomes the ReadError.
    if (const auto fast = parse_canonical(text)) return *fast;
    auto parsed = parse_rfc3339_text(text);
    if (!parsed) return err(ReadError(std::move(parsed).error()));
    return *parsed;
}

Status record_read(Reader& r, UtcDateTime& out) {
    static constexpr std::string_view expected = "an RFC 3339 formatted date and time string";
    // Only a Str token flagged as UTF-8 is parsed; a parse failure is reported through r.error
    // with the parser's message.
    const Token t = OMBRELIX_TRY(r.next(Hint::Str));
    if (t.kind != Kind::Str) return err(r.invalid_type(t, expected));
    if (!t.utf8) return err(r.utf8_error(t));
    auto parsed = parse_rfc3339(t.text);
    if (!parsed) return err(r.error(std::move(parsed).error().message));
    out = *parsed;
    return {};
}

void record_write(Writer& w, const UtcDateTime& v) { w.str(format_rfc3339(v)); }

UtcDateTime utc_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    // Floors toward minus infinity so nanos stays in 0..999999999: ns = -1 gives seconds -1 and
    // nanos 999999999.
    const std::int64_t seconds = ns >= 0 ? ns / 1'000'000'000 : (ns - 999'999'999) / 1'000'000'000;
    return {seconds, static_cast<std::uint32_t>(ns - seconds * 1'000'000'000)};
}

std::string format_utc_text(const UtcDateTime& t) {
    // The RFC 3339 text with a space for the "T" and " UTC" for the "Z".
    std::string text = format_rfc3339(t);
    // The first T is the separator, since the year holds only digits and a sign; the final Z
    // becomes a blank before UTC is appended.
    text[text.find('T')] = ' ';
    text.back() = ' ';
    return text + "UTC";
}

}  // namespace ombrelix::record
