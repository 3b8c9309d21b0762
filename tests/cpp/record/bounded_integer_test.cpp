// One integer within bounds: which tokens count as integers, which texts, and which failure is which.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/record/bounded_integer.hpp"
#include "ombrelix/record/float_text.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/record/value_reader.hpp"

using namespace ombrelix::record;

namespace {

// Values rather than JSON text: JSON text gives integers beyond 64 bits as floats.
std::string read(const Value& value, const BoundedInteger& bounds) {
    // The reader walks an in-memory Value in JSON-value flavor, so a u128 or i128 token reaches
    // read_bounded_integer as it was built.
    ValueReader r(value, ValueFlavor::json_value());
    // out is shown only when the status is ok. Otherwise the error message is returned, so each
    // case compares either the decimal text or the message.
    __int128 out = 0;
    const Status status = read_bounded_integer(r, bounds, out);
    return status.ok() ? i128_text(out) : status.error().message;
}

// Text converter for the wide bounds. Only the exact text "seven" maps to 7. Any other text gives
// nullopt, which the reader reports as an invalid string value ("eight" below).
std::optional<__int128> seven(const Token& t) {
    if (t.text == "seven") return 7;
    return std::nullopt;
}

// kMax has every bit set but the sign bit, so it is the largest signed 128-bit value and -kMax - 1
// is the smallest. kTwo127 is 2^127, one past kMax: kTwo127 - 1 is in range and kTwo127 is not.
constexpr __int128 kMax = ~(__int128(1) << 127);
constexpr unsigned __int128 kTwo127 = static_cast<unsigned __int128>(1) << 127;

}  // namespace

TEST(BoundedInteger, NarrowWithoutTexts) {
    // With false and no converter as the last two fields, the cases show what counts. Strings,
    // floats and even u128 3 are type errors. 6 and -6 are integers outside -5..5, so they are
    // value errors.
    const BoundedInteger small{Hint::Int, -5, 5, "a small integer", false, nullptr};
    const std::string expected = ", expected a small integer";
    const std::vector<std::pair<Value, std::string>> cases = {
        {Value::u64(5), "5"},
        {Value::i64(-5), "-5"},
        {Value::u64(6), "invalid value: integer `6`" + expected},
        {Value::i64(-6), "invalid value: integer `-6`" + expected},
        {Value::str("3"), "invalid type: string \"3\"" + expected},
        {Value::f64(1.5), "invalid type: floating point `1.5`" + expected},
        // A 128-bit token is no integer unless the bounds take them.
        {Value::u128(3), "invalid type: integer `3` as u128" + expected},
    };
    // Streaming the expected text after each check tells a maintainer which case failed.
    for (const auto& [value, result] : cases) EXPECT_EQ(read(value, small), result) << result;
}

TEST(BoundedInteger, WideWithTexts) {
    // With the full signed 128-bit range, true and the seven converter, a u128 token is read as an
    // integer. So u128 2^127 is an out-of-range value, not a type error, and "seven" becomes 7.
    const BoundedInteger wide{Hint::Int, -kMax - 1, kMax, "a wide integer", true, &seven};
    const std::string expected = ", expected a wide integer";
    const std::vector<std::pair<Value, std::string>> cases = {
        {Value::str("seven"), "7"},
        {Value::str("eight"), "invalid value: string \"eight\"" + expected},
        {Value::u128(kTwo127 - 1), "170141183460469231731687303715884105727"},
        {Value::i128(-kMax - 1), "-170141183460469231731687303715884105728"},
        {Value::u128(kTwo127), "invalid value: integer `170141183460469231731687303715884105728` as u128" + expected},
        {Value::boolean(true), "invalid type: boolean `true`" + expected},
    };
    for (const auto& [value, result] : cases) EXPECT_EQ(read(value, wide), result) << result;
}
