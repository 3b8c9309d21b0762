/*
 * Tests env_milliseconds and env_count, which read a positive count from an environment variable
 * and fall back to a default otherwise. An unusable value is reported through the user-warning
 * queue, with a text that depends on whether the value is malformed or above the cap.
 */
#include "ombrelix/util/env_var.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ombrelix/util/user_warning.hpp"

namespace ombrelix::util {
namespace {

// A setting that cannot be used keeps the default and says so once per process and variable, naming the
// variable, the value and the number used; unset or empty, it keeps the default silently.
TEST(EnvCount, AValueThatCannotBeUsedKeepsTheDefaultWithOneWarning) {
    struct Case {
        const char* value;
        std::uint64_t read;
        const char* warning;  // after `NAME=`; none when silent
    };
    // Only plain decimal digits from 1 to 10^12 are accepted, leading zeros included, and an empty
    // value acts as unset. Signs, spaces, units, exponents, zero and negatives are all malformed.
    // A value above 10^12 reports the cap, and a byte outside printable text is shown escaped as
    // \xFF.
    const Case cases[] = {
        {"300", 300, nullptr},
        {"007", 7, nullptr},
        {"1000000000000", 1'000'000'000'000, nullptr},
        {"", 60'000, nullptr},
        {"abc", 60'000, R"("abc" is not a positive whole number of milliseconds; using 60000)"},
        {"300ms", 60'000, R"("300ms" is not a positive whole number of milliseconds; using 60000)"},
        {"1e3", 60'000, R"("1e3" is not a positive whole number of milliseconds; using 60000)"},
        {" 300", 60'000, R"(" 300" is not a positive whole number of milliseconds; using 60000)"},
        {"+300", 60'000, R"("+300" is not a positive whole number of milliseconds; using 60000)"},
        {"0", 60'000, R"("0" is not a positive whole number of milliseconds; using 60000)"},
        {"-5", 60'000, R"("-5" is not a positive whole number of milliseconds; using 60000)"},
        {"1000000000001", 60'000, R"("1000000000001" is more than 1000000000000 milliseconds; using 60000)"},
        {"100000000000000000000", 60'000,
         R"("100000000000000000000" is more than 1000000000000 milliseconds; using 60000)"},
        {"\xff", 60'000, R"("\xFF" is not a positive whole number of milliseconds; using 60000)"},
    };
    // The queue is opened and then drained, so warnings from earlier tests are not counted.
    open_user_warning_queue();
    take_user_warnings();
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "OMBRELIX_TEST_SETTING_" + std::to_string(n++);  // warned once per process
        ::setenv(name.c_str(), c.value, 1);
        // Each value is read twice, and the single expected warning shows that the second read
        // stays silent.
        for (int time = 0; time < 2; ++time)
            EXPECT_EQ(env_milliseconds(name.c_str(), std::chrono::milliseconds(60'000)).count(), c.read) << c.value;
        ::unsetenv(name.c_str());
        const std::vector<std::string> expected =
            c.warning ? std::vector{name + "=" + c.warning} : std::vector<std::string>{};
        EXPECT_EQ(take_user_warnings(), expected) << c.value;
    }
    // With unit "bytes", default 5 and cap 10, an unset variable gives 5 silently, while 11 gives
    // 5 with a warning that names the unit.
    EXPECT_EQ(env_count("OMBRELIX_TEST_SETTING_UNSET", "bytes", 5, 10), 5u);
    ::setenv("OMBRELIX_TEST_SETTING_BYTES", "11", 1);
    EXPECT_EQ(env_count("OMBRELIX_TEST_SETTING_BYTES", "bytes", 5, 10), 5u);
    EXPECT_EQ(take_user_warnings(),
              std::vector<std::string>{R"(OMBRELIX_TEST_SETTING_BYTES="11" is more than 10 bytes; using 5)"});
    ::unsetenv("OMBRELIX_TEST_SETTING_BYTES");
}

}  // namespace
}  // namespace ombrelix::util
