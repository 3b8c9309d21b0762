/*
 * Tests the three composed-identifier parsers: plain, pattern (which also allows a "*" component)
 * and mapping ("source -> target"). Failures are compared as full error texts that carry a 1-based
 * line:column and the labels the parser expected there. Successful parses are compared as
 * components, positional options and named options, all string views into the input. The display
 * text puts positional options before named options sorted by name, quotes every value, and
 * reparses to the same text.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/core/composed_identifier.hpp"

namespace ombrelix::core {
namespace {

using Views = std::vector<std::string_view>;
using Named = std::vector<std::pair<std::string_view, std::string_view>>;

const std::string kAddress = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
// Labels expected once a component is complete. Errors after a bad dot land at the end of the last
// good component: "a.1b" and "a." both report 1:2, not the column of the bad character.
const std::string kAfterComponent = "one of \":{\", EOF, metric options";
// Labels expected right after a complete option inside "{...}".
const std::string kOptionEnd = "one of end of option '}', option separator ','";

enum class Entry { Plain, Pattern, Mapping };

// Sends the text to the parser chosen by entry and returns "ok" or the error text; the final
// return is reached only for a value outside the enum.
std::string parse_error(Entry entry, std::string_view text) {
    switch (entry) {
        case Entry::Plain: {
            auto r = parse_composed_identifier(text);
            return r ? "ok" : r.error().text();
        }
        case Entry::Pattern: {
            auto r = parse_composed_identifier_pattern(text);
            return r ? "ok" : r.error().text();
        }
        case Entry::Mapping: {
            auto r = parse_composed_identifier_mapping(text);
            return r ? "ok" : r.error().text();
        }
    }
    return "";
}

TEST(ComposedIdentifier, ErrorPositionsAndExpectedLabels) {
    struct Case {
        Entry entry;
        std::string text;
        std::string position;
        std::string expected;
    };
    // Each case gives the parser, the input, the expected line:column and the expected labels.
    // Whitespace is not allowed around components. A number with a leading zero, a hex prefix or a
    // bare exponent ends after its first valid part: "a:{x=007}" fails at 1:7, just after the
    // first 0. An unparsable value after "=" fails at 1:5, where "x" alone would already be a
    // positional option. A newline separates nothing, so a comma is needed. The 40-digit address
    // must begin with lowercase "0x" and is exactly 40 hex digits long, and a mapping has only one
    // arrow.
    const Case cases[] = {
        {Entry::Plain, "", "1:1", "composed identifier"},
        {Entry::Plain, "@", "1:2", "composed identifier"},
        {Entry::Plain, "a.1b", "1:2", kAfterComponent},
        {Entry::Plain, "a.", "1:2", kAfterComponent},
        {Entry::Plain, "a..b", "1:2", kAfterComponent},
        {Entry::Plain, "a b", "1:2", kAfterComponent},
        {Entry::Plain, "a.*", "1:2", kAfterComponent},
        {Entry::Plain, " a", "1:1", "composed identifier"},
        {Entry::Plain, "a ", "1:2", kAfterComponent},
        {Entry::Plain, "a : {x=1}", "1:2", kAfterComponent},
        {Entry::Plain, "a:{x=}", "1:5", kOptionEnd},
        {Entry::Plain, "a:{x=007}", "1:7", kOptionEnd},
        {Entry::Plain, "a:{x=0x12}", "1:7", kOptionEnd},
        {Entry::Plain, "a:{x=1e}", "1:7", kOptionEnd},
        {Entry::Plain, "a:{x=--1}", "1:5", kOptionEnd},
        {Entry::Plain, "a:{x=1,}", "1:8", "metric option"},
        {Entry::Plain, "a:{,}", "1:4", "one of end of option '}', metric option"},
        {Entry::Plain, "a:{x=1}:{y=2}", "1:8", "EOF"},
        {Entry::Plain, "a:{x=1}.b", "1:8", "EOF"},
        {Entry::Plain, "a:{x=1\ny=2}", "2:1", kOptionEnd},
        {Entry::Plain, "a:{x=1\r}", "1:7", kOptionEnd},
        {Entry::Plain, "a:{x=\"unclosed}", "1:5", kOptionEnd},
        {Entry::Plain, "a:{s=\"\xC3\xA9\xC3\xA9\" t}", "1:11", kOptionEnd},  // columns count characters
        {Entry::Plain, "a:{s=\"\n\xC3\xA9\" t}", "2:4", kOptionEnd},
        {Entry::Plain, "0x" + std::string(39, 'a') + ".pool", "1:1", "composed identifier"},
        {Entry::Plain, "0X" + std::string(40, 'a') + ".pool", "1:1", "composed identifier"},
        {Entry::Plain, std::string("1") + kAddress.substr(1), "1:1", "composed identifier"},
        {Entry::Plain, kAddress + "a", "1:43", kAfterComponent},
        {Entry::Pattern, "a*", "1:2", kAfterComponent},
        {Entry::Pattern, "", "1:1", "composed identifier"},
        {Entry::Mapping, "a.b c", "1:5", "\"->\""},
        {Entry::Mapping, "a.b->", "1:6", "composed identifier"},
        {Entry::Mapping, "->b", "1:1", "one of composed identifier, composed identifier mapping"},
        {Entry::Mapping, "a->b->c", "1:5", kAfterComponent},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_error(c.entry, c.text), "Syntax Error: error at " + c.position + ": expected " + c.expected)
            << c.text;
    }
}

TEST(ComposedIdentifier, ErrorFields) {
    auto r = parse_composed_identifier("a:{x=1\ny=2}");
    ASSERT_FALSE(r);
    // "a:{x=1\n" is 7 bytes, so offset is a 0-based byte count while line and column are 1-based.
    EXPECT_EQ(r.error().line, 2u);
    EXPECT_EQ(r.error().column, 1u);
    EXPECT_EQ(r.error().offset, 7u);
    EXPECT_EQ(r.error().expected, (Views{"end of option '}'", "option separator ','"}));
    // A default error still formats, as position 1:1 with the label "<unreported>".
    EXPECT_EQ(ComposedIdentifierError{}.text(), "Syntax Error: error at 1:1: expected <unreported>");
}

TEST(ComposedIdentifier, ParsesComponentsAndOptions) {
    struct Case {
        std::string text;
        Views components;
        Views positional;
        Named named;
    };
    // A leading "@" is dropped. Quoted values lose their quotes and may hold commas, braces and
    // newlines. Numbers keep their written text ("1.", "+0"). Named options keep source order,
    // including a repeated name.
    const Case cases[] = {
        {"@a.b", {"a", "b"}, {}, {}},
        {"a.b", {"a", "b"}, {}, {}},
        {"_", {"_"}, {}, {}},
        {"a:{}", {"a"}, {}, {}},
        {"a:{ }", {"a"}, {}, {}},
        {"a:{1, x=2, \"s\" , y = -1.5e3}", {"a"}, {"1", "s"}, {{"x", "2"}, {"y", "-1.5e3"}}},
        {"a:{x=\"a,b}\"}", {"a"}, {}, {{"x", "a,b}"}}},
        {"a:{x=\"\"}", {"a"}, {}, {{"x", ""}}},
        {"a:{x=\"l\ni\"}", {"a"}, {}, {{"x", "l\ni"}}},
        {"a:{x=1.}", {"a"}, {}, {{"x", "1."}}},
        {"a:{x=+0}", {"a"}, {}, {{"x", "+0"}}},
        {"a:{x=1e-3, y=2E+10}", {"a"}, {}, {{"x", "1e-3"}, {"y", "2E+10"}}},
        {"a:{x=1,\ny=2}", {"a"}, {}, {{"x", "1"}, {"y", "2"}}},
        {"a:{x=1, x=usd}", {"a"}, {}, {{"x", "1"}, {"x", "usd"}}},
        {"a:{window=10, usd}", {"a"}, {"usd"}, {{"window", "10"}}},
        {kAddress + ".pool", {kAddress, "pool"}, {}, {}},
    };
    for (const auto& c : cases) {
        auto r = parse_composed_identifier(c.text);
        ASSERT_TRUE(r) << c.text << ": " << r.error().text();
        EXPECT_EQ(r->components, c.components) << c.text;
        EXPECT_EQ(r->positional_options, c.positional) << c.text;
        EXPECT_EQ(r->named_options, c.named) << c.text;
    }
}

TEST(ComposedIdentifier, ViewsPointIntoTheInput) {
    const std::string text = "pool.fee:{window=10}";
    auto r = parse_composed_identifier(text);
    ASSERT_TRUE(r);
    // "pool." is 5 bytes and "pool.fee:{window=" is 17, so the results point into the caller's
    // string, which must outlive them.
    EXPECT_EQ(r->components[1].data(), text.data() + 5);
    EXPECT_EQ(r->named_options[0].second.data(), text.data() + 17);
}

TEST(ComposedIdentifier, PatternForm) {
    auto r = parse_composed_identifier_pattern("*.b:{window=10}");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->components, (Views{"*", "b"}));
    EXPECT_EQ(r->named_options, (Named{{"window", "10"}}));
    EXPECT_EQ(parse_composed_identifier_pattern("*").value().components, Views{"*"});
    // "@" is dropped before a "*" component as well.
    EXPECT_EQ(parse_composed_identifier_pattern("@*").value().components, Views{"*"});
}

TEST(ComposedIdentifier, MappingForm) {
    auto r = parse_composed_identifier_mapping("a.* -> b.*");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->source.components, (Views{"a", "*"}));
    EXPECT_EQ(r->target.components, (Views{"b", "*"}));
    // Newlines count as whitespace around the arrow.
    auto spaced = parse_composed_identifier_mapping("a.b\n->\nc");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->target.components, Views{"c"});
}

TEST(ComposedIdentifier, DisplayQuotesValuesAndSortsNamedOptions) {
    struct Case {
        std::string text;
        std::string display;
    };
    // Named options are sorted by name in byte order ("a" < "ab" < "b"), and a repeated name keeps
    // source order (a=2 before a=3). An empty "{}" and a leading "@" disappear.
    const Case cases[] = {
        {"a.b:{y=2, 1, x=3}", "a.b:{\"1\", x=\"3\", y=\"2\"}"},
        {"@a", "a"},
        {"a:{}", "a"},
        {"m:{ab=1, a=2, b=\"q r\", a=3, \"\"}", "m:{\"\", a=\"2\", a=\"3\", ab=\"1\", b=\"q r\"}"},
        {kAddress + ".x:{v=-1.5e3}", kAddress + ".x:{v=\"-1.5e3\"}"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_composed_identifier(c.text);
        ASSERT_TRUE(parsed) << c.text;
        const std::string display = parsed->text();
        EXPECT_EQ(display, c.display) << c.text;
        auto reparsed = parse_composed_identifier(display);
        ASSERT_TRUE(reparsed) << display;
        // The display must be a fixed point: reparsing it and displaying again changes nothing.
        EXPECT_EQ(reparsed->text(), display);
    }
}

}  // namespace
}  // namespace ombrelix::core
