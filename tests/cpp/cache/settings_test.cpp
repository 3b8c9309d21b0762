/*
 * Checks CacheSettings::from_env, which reads the DALVORIN_* environment variables into settings.
 * For a value it cannot use, it logs a Warn line and keeps the default. The table test sets one
 * variable per case and checks both the resulting field and the exact warnings, whose log target
 * depends on the variable. The last test sets three bad values at once to check the order of their
 * warnings.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/cache/cache_settings.hpp"

namespace ombrelix::data::test {
namespace {

using Line = LogCapture::Line;

class CacheSettingsTest : public CacheTest {};

TEST_F(CacheSettingsTest, NothingSetGivesTheDefaultsSilently) {
    const CacheSettings s = CacheSettings::from_env();
    EXPECT_EQ(s.log_file, std::nullopt);
    EXPECT_FALSE(s.precall);
    EXPECT_EQ(s.cache_dir, std::nullopt);
    EXPECT_EQ(s.format, CacheFormat::MessagePack);
    EXPECT_EQ(s.action, CacheAction::Cache);
    EXPECT_EQ(s.correlation_id, std::nullopt);
    // The defaults come without any log line.
    EXPECT_TRUE(events().empty());
}

// One row of the table: the variable, the value to set, a check on the settings read, and the
// exact warnings expected.
struct SettingCase {
    const char* variable;
    std::string value;
    std::function<bool(const CacheSettings&)> check;
    std::vector<std::string> warnings;  // in the target of the variable's reader
};

constexpr const char* kSettings = "dalvorin_cache::settings";
constexpr const char* kStore = "cache_common::cache_store";

// DALVORIN_LOG and DALVORIN_CACHE_ACTION warn under cache_common::cache_store, and every other
// variable warns under dalvorin_cache::settings. For example, DALVORIN_CACHE_FORMAT maps to
// kSettings.
std::string target_of(const char* variable) {
    const std::string v = variable;
    return v == "DALVORIN_LOG" || v == "DALVORIN_CACHE_ACTION" ? kStore : kSettings;
}

TEST_F(CacheSettingsTest, EachVariableByItsRules) {
    // The byte 0xFF never occurs in valid UTF-8, so this value fails the text check of every
    // reader; the warnings show it escaped as \xFF.
    const std::string not_utf8 = "a\xff";
    const std::string e = R"(environment variable was not valid unicode: "a\xFF")";
    // The rows show these rules. An empty DALVORIN_LOG means no log. DALVORIN_LOG_OPTIONS accepts
    // exactly precall, with case and blanks counting. DALVORIN_CACHE_DIR is kept as given, even
    // empty or padded. Format and action names are case-sensitive, while an empty value falls back
    // without a warning. The correlation id is trimmed of Unicode blanks, so an id made only of
    // blanks becomes empty rather than absent.
    const std::vector<SettingCase> cases = {
        {"DALVORIN_LOG", "", [](auto& s) { return !s.log_file; }, {}},
        {"DALVORIN_LOG", "/var/log/calls.log", [](auto& s) { return s.log_file == "/var/log/calls.log"; }, {}},
        {"DALVORIN_LOG",
         not_utf8,
         [](auto& s) { return !s.log_file; },
         {"DALVORIN log filename error: " + e + "; fallback to no log"}},
        {"DALVORIN_LOG_OPTIONS", "precall", [](auto& s) { return s.precall; }, {}},
        {"DALVORIN_LOG_OPTIONS",
         "",
         [](auto& s) { return !s.precall; },
         {"DALVORIN log options error: invalid options ''; fallback to default log options"}},
        {"DALVORIN_LOG_OPTIONS",
         "PRECALL",
         [](auto& s) { return !s.precall; },
         {"DALVORIN log options error: invalid options 'PRECALL'; fallback to default log options"}},
        {"DALVORIN_LOG_OPTIONS",
         "precall ",
         [](auto& s) { return !s.precall; },
         {"DALVORIN log options error: invalid options 'precall '; fallback to default log options"}},
        {"DALVORIN_LOG_OPTIONS",
         not_utf8,
         [](auto& s) { return !s.precall; },
         {"DALVORIN log options error: " + e + "; fallback to default log options"}},
        {"DALVORIN_CACHE_DIR", "", [](auto& s) { return s.cache_dir == ""; }, {}},
        {"DALVORIN_CACHE_DIR", " /data/cache/ ", [](auto& s) { return s.cache_dir == " /data/cache/ "; }, {}},
        {"DALVORIN_CACHE_DIR",
         not_utf8,
         [](auto& s) { return !s.cache_dir; },
         {"DALVORIN cache directory error: " + e + "; fallback to no cache usage"}},
        {"DALVORIN_CACHE_FORMAT", "JSON", [](auto& s) { return s.format == CacheFormat::JSON; }, {}},
        {"DALVORIN_CACHE_FORMAT", "", [](auto& s) { return s.format == CacheFormat::MessagePack; }, {}},
        {"DALVORIN_CACHE_FORMAT",
         "json",
         [](auto& s) { return s.format == CacheFormat::MessagePack; },
         {"Invalid DALVORIN cache format 'json': Matching variant not found; fallback to MessagePack"}},
        {"DALVORIN_CACHE_FORMAT",
         not_utf8,
         [](auto& s) { return s.format == CacheFormat::MessagePack; },
         {"DALVORIN cache format error: " + e + "; fallback to MessagePack"}},
        {"DALVORIN_CACHE_ACTION", "TryRead", [](auto& s) { return s.action == CacheAction::TryRead; }, {}},
        {"DALVORIN_CACHE_ACTION", "", [](auto& s) { return s.action == CacheAction::Cache; }, {}},
        {"DALVORIN_CACHE_ACTION",
         "verify",
         [](auto& s) { return s.action == CacheAction::Cache; },
         {"Invalid DALVORIN cache action 'verify': Matching variant not found; fallback to default Cache"}},
        {"DALVORIN_CACHE_ACTION",
         not_utf8,
         [](auto& s) { return s.action == CacheAction::Cache; },
         {"DALVORIN cache action error: " + e + "; fallback to default Cache"}},
        {"DALVORIN_CORRELATION_ID", " run-7 ", [](auto& s) { return s.correlation_id == "run-7"; }, {}},
        {"DALVORIN_CORRELATION_ID", "\t\u00A0 \u3000", [](auto& s) { return s.correlation_id == ""; }, {}},
        {"DALVORIN_CORRELATION_ID",
         not_utf8,
         [](auto& s) { return !s.correlation_id; },
         {"DALVORIN correlation id error: " + e + "; fallback to default process id"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        EnvGuard guard;
        guard.set(c.variable, c.value);
        EXPECT_TRUE(c.check(CacheSettings::from_env()));
        std::vector<Line> expected;
        // Warnings are expected at Warn level under the target of the row's variable, in table
        // order; rows with no warnings expect no log line at all.
        for (const auto& w : c.warnings) expected.push_back({log::Level::Warn, target_of(c.variable), w});
        EXPECT_EQ(events(), expected);
    }
}

TEST_F(CacheSettingsTest, WarningsComeInTheOrderOfTheVariables) {
    // The variables are set in the reverse of the order from_env reads them, so the order of the
    // warnings can only come from the reader.
    env_.set("DALVORIN_CORRELATION_ID", "\xfe");
    env_.set("DALVORIN_CACHE_ACTION", "x");
    env_.set("DALVORIN_LOG_OPTIONS", "y");
    CacheSettings::from_env();
    const auto lines = events();
    ASSERT_EQ(lines.size(), 3u);
    // The first 26 characters of a log-options warning are exactly "DALVORIN log options error",
    // and the first 31 of an action warning run up to the opening quote.
    EXPECT_EQ(lines[0].message.substr(0, 26), "DALVORIN log options error");
    EXPECT_EQ(lines[1].message.substr(0, 31), "Invalid DALVORIN cache action '");
    EXPECT_EQ(
        lines[2].message,
        R"(DALVORIN correlation id error: environment variable was not valid unicode: "\xFE"; fallback to default process id)");
}

}  // namespace
}  // namespace ombrelix::data::test
