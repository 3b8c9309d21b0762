/*
 * Checks how a directive text such as "warn,ombrelix::simulator=trace" decides whether a level is
 * enabled for a target, which notes invalid directives leave, and the highest level a filter can
 * enable. It also checks how a formatted output lays out one event as a line, plain and coloured.
 */
#include <gtest/gtest.h>

#include "ombrelix/util/log_filter.hpp"
#include "ombrelix/util/log_output.hpp"

namespace ombrelix::log {
namespace {

// One case: a directive text, an event's level and target, and whether the filter must let that
// event through.
struct FilterCase {
    const char* directives;
    Level level;
    const char* target;
    bool enabled;
};

class LogFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(LogFilterTest, Decides) {
    const auto& c = GetParam();
    // The streamed text names the failing case, since parameterised cases otherwise show only an
    // index.
    EXPECT_EQ(LogFilter::parse(c.directives).enabled(c.level, c.target), c.enabled)
        << c.directives << " " << level_name(c.level) << " " << c.target;
}

// Target directives match the target itself and its "::" children. A target outside every
// directive and with no bare level is off, even at Error. A name that is not a level, such as
// "bogus", counts as nothing valid, so only errors pass. Level names are matched without regard to
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogFilterTest,
    testing::Values(FilterCase{"", Level::Error, "ombrelix::x", true},  // nothing valid: errors only
                    FilterCase{"", Level::Warn, "ombrelix::x", false},
                    FilterCase{"info", Level::Info, "any", true},  // a bare level applies everywhere
                    FilterCase{"info", Level::Debug, "any", false},
                    FilterCase{"ombrelix=debug", Level::Debug, "ombrelix::simulator", true},
                    FilterCase{"ombrelix=debug", Level::Debug, "ombrelixes", false},  // children only by "::"
                    FilterCase{"ombrelix=debug", Level::Error, "other", false},
                    FilterCase{"warn,ombrelix::simulator=trace", Level::Trace, "ombrelix::simulator", true},
                    FilterCase{"warn,ombrelix::simulator=trace", Level::Info, "ombrelix::ombrelix", false},
                    FilterCase{"ombrelix=off", Level::Error, "ombrelix::x", false},
                    FilterCase{"INFO", Level::Info, "x", true}, FilterCase{"bogus", Level::Error, "x", true}));

TEST(LogFilter, InvalidDirectivesAreNotedAndSkipped) {
    std::vector<std::string> notes;
    // Spaces around each directive are trimmed, as the notes quote `x=loud` without them, and the
    // valid "debug" still applies.
    auto filter = LogFilter::parse("debug, x=loud ,=info", &notes);
    EXPECT_EQ(notes,
              (std::vector<std::string>{"ignoring `x=loud`: invalid level", "ignoring `=info`: invalid target"}));
    EXPECT_EQ(filter.max_level(), Level::Debug);
}

TEST(LogFilter, MaxLevel) {
    // An empty text defaults to Error, "off" enables nothing (no level at all), and otherwise the
    // highest level of any directive counts.
    EXPECT_EQ(LogFilter::parse("").max_level(), Level::Error);
    EXPECT_EQ(LogFilter::parse("off").max_level(), std::nullopt);
    EXPECT_EQ(LogFilter::parse("warn,a=trace").max_level(), Level::Trace);
}

TEST(FormattedOutput, LineLayout) {
    FormattedOutput plain(LogFilter::parse("trace"), false);
    Event e{Level::Info, "ombrelix::ombrelix", "Log enabled", {{"return", "Ok(())"}}};
    // The layout is the time, the level right-aligned in five characters, the target and a colon,
    // the message, then each field as key=value.
    EXPECT_EQ(plain.format(e, "", "2026-01-01T00:00:00.000000Z"),
              "2026-01-01T00:00:00.000000Z  INFO ombrelix::ombrelix: Log enabled return=Ok(())");
    // The second argument is written between the level and the target.
    EXPECT_EQ(plain.format(Event{Level::Trace, "t", "m", {}}, "new:", "T"), "T TRACE new: t: m");
    FormattedOutput coloured(LogFilter::parse("trace"), true);
    // Colour wraps the padded level in an ANSI escape, green for Info, followed by a reset.
    EXPECT_NE(coloured.format(e, "", "T").find("\x1b[32m INFO\x1b[0m"), std::string::npos);
}

}  // namespace
}  // namespace ombrelix::log
