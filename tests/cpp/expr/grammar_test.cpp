/*
 * Tests parse_condition from five angles: the error text and the list of expected tokens for bad
 * input, texts that must give equal trees, the exact debug text of trees, a nesting cap of 1000
 * levels, and that deep or failing inputs stop quickly and within a small stack. The helpers
 * error_text and tree_text turn each parse result into one string, so every case is a single
 * EXPECT_EQ. DeepTextsFailOnASmallStack relies on run_on_small_stack to run the parses on a thread
 * with a 512 KiB stack.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/expr/grammar.hpp"
#include "small_stack.hpp"

namespace ombrelix::expr {
namespace {

// On success this returns "parsed: " plus the tree, so a text that should fail but parses shows up
// as a mismatch that prints the tree it produced.
std::string error_text(std::string_view text) {
    auto parsed = parse_condition(text);
    return parsed ? "parsed: " + parsed->debug_text() : parsed.error().text();
}

// This is the mirror of error_text: the tree on success, and "error: " plus the message on
// failure, so an unexpected failure prints its message in the diff.
std::string tree_text(std::string_view text) {
    auto parsed = parse_condition(text);
    return parsed ? parsed->debug_text() : "error: " + parsed.error().text();
}

// Reserving piece.size() * times up front avoids regrowing the million-piece texts; times of zero
// gives an empty string.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// The expected-token list where a condition must begin: on empty or blank text, after a trailing
// AND or OR, and at a leading "-", since no unary minus exists.
constexpr std::string_view kStartOfCondition =
    "expected one of \"(\", \"NOT\", \"false\", \"not\", \"true\", composed identifier, expression, float, identifier";
// The list after a lone value with no comparison. "of" is listed because an identifier may still
// turn into an aggregation such as "mean of a.b ...".
constexpr std::string_view kAfterValue =
    "expected one of \"(\", \"*\", \"**\", \"+\", \"-\", \"/\", \"<\", \"<=\", \"=\", \">\", \">=\", \"^\", \"of\"";
// The list where an operand must follow. In "a == b" the first "=" is taken as the comparison, so
// the operand is missing at the second "=", column 4.
constexpr std::string_view kOperand = "expected one of \"(\", composed identifier, expression, float, identifier";
// The list after a complete comparison, where EOF is allowed. "x > 1\r" fails at column 6, so a
// lone carriage return is not whitespace. "x > 007" and "x > 1e" also fail at column 6: only the
// leading "0" or "1" is read as the number.
constexpr std::string_view kAfterComparison =
    "expected one of \"*\", \"**\", \"+\", \"-\", \"/\", \"AND\", \"OR\", \"^\", \"and\", \"or\", EOF";

// Positions are 1-based line:column and point past skipped whitespace: "   " fails at 1:4, and "x
// > 1 AND" at 1:10, one past the end. In "a.b:{k=\"é\"} >" the 13 characters before the end put
// the error at column 14, although "é" takes two bytes.
TEST(Grammar, ErrorMessages) {
    const struct {
        std::string_view text;
        std::string expected;
    } cases[] = {
        {"", "error at 1:1: " + std::string(kStartOfCondition)},
        {"   ", "error at 1:4: " + std::string(kStartOfCondition)},
        {"x > 1 AND", "error at 1:10: " + std::string(kStartOfCondition)},
        {"x > 1 OR", "error at 1:9: " + std::string(kStartOfCondition)},
        {"x", "error at 1:2: " + std::string(kAfterValue)},
        {"TRUE", "error at 1:5: " + std::string(kAfterValue)},
        {"a != b", "error at 1:3: " + std::string(kAfterValue)},
        // An operand missing after an operator does not record "expression".
        {"x > 1 +", "error at 1:8: expected one of \"(\", composed identifier, float, identifier"},
        // Columns count characters, offsets bytes.
        {"a.b:{k=\"é\"} >", "error at 1:14: " + std::string(kOperand)},
        {"x > 1 AND\n  y >", "error at 2:6: " + std::string(kOperand)},
        // No unary minus: a sign belongs to a number.
        {"-a > 0", "error at 1:1: " + std::string(kStartOfCondition)},
        {"a == b", "error at 1:4: " + std::string(kOperand)},
        {"x > 1\r", "error at 1:6: " + std::string(kAfterComparison)},
        {"x > 1\r\nAND y > 2", "error at 1:6: " + std::string(kAfterComparison)},
        {"x > 007", "error at 1:6: " + std::string(kAfterComparison)},
        {"x > 1e", "error at 1:6: " + std::string(kAfterComparison)},
        {"t=t-5 > 0", "error at 1:7: " + std::string(kAfterComparison)},
        {"mean of a.b between t=t-weeks (2) and t > 0",
         "error at 1:25: expected one of \"days(\", \"hours(\", \"minutes(\", \"weeks(\""},
        {"mean of a.b between t=t-days() and t > 0", "error at 1:30: expected integer"},
        {"mean of x between t and t > 0", "error at 1:9: expected composed identifier"},
        {"mean of a.b between t or t > 0", "error at 1:23: expected \"and\""},
        // A lone address is no metric reference; its "0" is a number.
        {"0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed > 0",
         "error at 1:2: expected one of \"*\", \"**\", \"+\", \"-\", \"/\", \"<\", \"<=\", \"=\", \">\", \">=\", "
         "\"^\""},
        {"a.0x5aaeb6053f3e94c9b9a09f33669435e7ef1bea > 0", "error at 1:2: " + std::string(kAfterValue)},
        {"a.0x5aaeb6053f3e94c9b9a09f33669435e7ef1beae > 0", "error at 1:2: " + std::string(kAfterValue)},
        {"f( ) > 0", "error at 1:4: " + std::string(kOperand)},
        {"f(a,) > 0", "error at 1:5: " + std::string(kOperand)},
        {"f(a b) > 0",
         "error at 1:5: expected one of \"(\", \")\", \"*\", \"**\", \"+\", \",\", \"-\", \"/\", \"^\", \"of\""},
        {"a.b",
         "error at 1:4: expected one of \"*\", \"**\", \"+\", \"-\", \"/\", \":{\", \"<\", \"<=\", \"=\", \">\", "
         "\">=\", \"^\", metric options"},
        {"a.b:{x,} > 0", "error at 1:8: expected metric option"},
        {"a.b:{x y} > 0", "error at 1:8: expected one of end of option '}', option separator ','"},
        {"a.b:{1} > 0", "error at 1:6: expected one of end of option '}', metric option"},
        {"a.b:{p=W/U} > 0", "error at 1:9: expected one of end of option '}', option separator ','"},
        {"x > 1 y", "error at 1:7: " + std::string(kAfterComparison)},
        // Number literals that do not convert stop the parse at the failing text.
        {"x > -99999999999999999999", "error at 1:5: while parsing relative integer number '-99999999999999999999'"},
        {"x > 1e29", "error at 1:5: while parsing float number '1e29'"},
        {"x > 1e99999999999999999999", "error at 1:7: while parsing relative integer number '99999999999999999999'"},
        {"mean of a.b between t=t-days(99999999999999999999) and t > 0",
         "error at 1:30: while parsing integer number '99999999999999999999'"},
    };
    // Streaming c.text names the failing input, since every case shares this one line.
    for (const auto& c : cases) EXPECT_EQ(error_text(c.text), c.expected) << c.text;
}

// Texts that give the same tree: precedence, associativity, the keyword forms, spelling variants.
TEST(Grammar, EquivalentTrees) {
    // Trees are compared with operator==, so spacing, keyword case, redundant parentheses and "^"
    // against "**" must leave no trace in the tree. "nottrue" equals "NOT true" because keywords
    // need no word boundary. The window "t=t-1/365" must equal "t=t-days(1)".
    const struct {
        std::string_view text;
        std::string_view same_as;
    } cases[] = {
        {"1 > 1 AND 2 < 2 OR 3 = 3", "(1 > 1 AND 2 < 2) OR 3 = 3"},
        {"1 > 1 OR 2 < 2 AND 3 = 3", "1 > 1 OR (2 < 2 AND 3 = 3)"},
        {"1 > 1 and 2 < 2 or 3 = 3", "1 > 1 AND 2 < 2 OR 3 = 3"},
        {"NOT 1 > 1 AND 2 < 2", "(NOT 1 > 1) AND 2 < 2"},
        {"NOT 1 > 1", "not(1 > 1)"},
        {"nottrue", "NOT true"},
        {"NOT NOT false", "not (not false)"},
        {"1 + 2 * 3 > 0", "1 + (2 * 3) > 0"},
        {"1 - 2 - 3 > 0", "(1 - 2) - 3 > 0"},
        {"8 / 2 / 2 > 0", "(8 / 2) / 2 > 0"},
        {"2 ** 3 ** 2 > 0", "2 ** (3 ** 2) > 0"},
        {"2 ^ 3 > 0", "2 ** 3 > 0"},
        {"2 * 3 ** 2 > 0", "2 * (3 ** 2) > 0"},
        {"(1 + 2) > 0", "1 + 2 > 0"},
        {"((1 > 0))", "1 > 0"},
        {"1 <= 2", " 1<=2 "},
        {"\t1 >=\n2\n", "1 >= 2"},
        {"mean of a.b between t=t-1/365 and t > 0", "mean of a.b between t=t-days(1) and t > 0"},
        {"mean of a.b between t=t- days( 1 ) and last_update > 0",
         "mean of a.b between t=t-days(1) and last_update > 0"},
        {"1. > +7", "1 > 7"},
    };
    for (const auto& c : cases) {
        auto tree = parse_condition(c.text);
        auto same = parse_condition(c.same_as);
        // The assert stops the loop at the first pair that fails to parse, so the dereferences on
        // the next line only ever see parsed trees.
        ASSERT_TRUE(tree && same) << c.text << " / " << c.same_as;
        // On a mismatch, the debug text of the first tree is printed to show how it grouped.
        EXPECT_EQ(*tree, *same) << c.text << ": " << tree->debug_text();
    }
}

// Positions in RawIdentifier are 0-based byte offsets. In "x > 1 order > 2", "or" is taken from
// "order" at offsets 6 and 7, leaving "der" at offset 8. "notx > 1" stays one identifier because
// the comparison is tried before NOT. Literals keep their spelling, so "1.50" prints as 1.50 while
// "1.5e3" prints as 1500.
TEST(Grammar, ExactTrees) {
    const struct {
        std::string_view text;
        std::string_view tree;
    } cases[] = {
        {"x > 1",
         R"(Gt(Identifier(Unchecked(RawIdentifier { name: "x", options: [], position: 0 })), Literal(Normal(1))))"},
        {"true", "Literal(true)"},
        {"false", "Literal(false)"},
        // Keywords need no word boundary, but comparisons are tried first.
        {"x > 1 order > 2",
         R"(Or(Gt(Identifier(Unchecked(RawIdentifier { name: "x", options: [], position: 0 })), Literal(Normal(1))), )"
         R"(Gt(Identifier(Unchecked(RawIdentifier { name: "der", options: [], position: 8 })), Literal(Normal(2)))))"},
        {"notx > 1",
         R"(Gt(Identifier(Unchecked(RawIdentifier { name: "notx", options: [], position: 0 })), Literal(Normal(1))))"},
        {"a - -1 > 0",
         R"(Gt(Sub(Identifier(Unchecked(RawIdentifier { name: "a", options: [], position: 0 })), Literal(Normal(-1))), )"
         R"(Literal(Normal(0))))"},
        {"x <= 1.50",
         R"(Le(Identifier(Unchecked(RawIdentifier { name: "x", options: [], position: 0 })), Literal(Normal(1.50))))"},
        {"x < 1.5e3",
         R"(Lt(Identifier(Unchecked(RawIdentifier { name: "x", options: [], position: 0 })), Literal(Normal(1500))))"},
        // The "@" is dropped; the position is the name's.
        {"@common.market_spot > 0",
         R"(Gt(Identifier(Unchecked(RawIdentifier { name: "common.market_spot", options: [], position: 1 })), Literal(Normal(0))))"},
        {"common.market_spot > 0",
         R"(Gt(Identifier(Unchecked(RawIdentifier { name: "common.market_spot", options: [], position: 0 })), Literal(Normal(0))))"},
        {"a.0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed > 0",
         R"(Gt(Identifier(Unchecked(RawIdentifier { name: "a.0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed", options: [], )"
         R"(position: 0 })), Literal(Normal(0))))"},
        {"a.b:{x, y = z, \"q r\n\"} > 0",
         R"(Gt(Identifier(Unchecked(RawIdentifier { name: "a.b", options: [(None, "x"), (Some("y"), "z"), (None, "q r\n")], )"
         R"(position: 0 })), Literal(Normal(0))))"},
        {"a.b:{ } > 0",
         R"(Gt(Identifier(Unchecked(RawIdentifier { name: "a.b", options: [], position: 0 })), Literal(Normal(0))))"},
        {"f() < g(a, 2)",
         R"(Lt(Call("f", []), Call("g", [Identifier(Unchecked(RawIdentifier { name: "a", options: [], position: 8 })), )"
         R"(Literal(Normal(2))])))"},
        {"mean of @common.market_spot:{pair=\"WETH/USDC\"} between t=t- weeks( 2 ) and t=0.5 > 0",
         R"(Gt(Aggregation("mean", Identifier(Unchecked(RawIdentifier { name: "common.market_spot", options: )"
         R"([(Some("pair"), "WETH/USDC")], position: 9 })), Window { begin: DelayedCurrentTime(Weeks(2)), end: )"
         R"(ExactTime(Normal(0.5)) }), Literal(Normal(0))))"},
        // Keywords are ordinary identifiers where an identifier is expected.
        {"of of a.b between last_update and t > between",
         R"(Gt(Aggregation("of", Identifier(Unchecked(RawIdentifier { name: "a.b", options: [], position: 6 })), Window { )"
         R"(begin: LastUpdate, end: CurrentTime }), Identifier(Unchecked(RawIdentifier { name: "between", options: [], )"
         R"(position: 38 }))))"},
    };
    // Each expected tree is a raw string, so the quotes and braces of the debug text need no
    // escaping.
    for (const auto& c : cases) EXPECT_EQ(tree_text(c.text), c.tree) << c.text;
}

// Nesting is capped so that every later walk of the tree stays within a small stack.
TEST(Grammar, NestingCap) {
    const std::string deepest = repeat("(", 1000) + "x > 1" + repeat(")", 1000);
    EXPECT_TRUE(parse_condition(deepest)) << error_text(deepest).substr(0, 200);
    const std::string deepest_value = "x > " + repeat("(", 1000) + "1" + repeat(")", 1000);
    EXPECT_TRUE(parse_condition(deepest_value));
    // With no prefix, the 1001st "(" sits at column 1001.
    EXPECT_EQ(error_text(repeat("(", 1001) + "x > 1" + repeat(")", 1001)),
              "error at 1:1001: expression nested deeper than 1000 levels");
    // The four characters of "x > " shift the 1001st "(" to column 1005.
    EXPECT_EQ(error_text("x > " + repeat("(", 1001) + "1" + repeat(")", 1001)),
              "error at 1:1005: expression nested deeper than 1000 levels");

    // A chain of 1,000 links is 1,000 levels deep; the link that opens level 1,001 stops the parse.
    std::string chain = "x > 1" + repeat(" AND x > 1", 1000);
    // 5 + 1000 × 10 = 10005 characters are accepted.
    EXPECT_TRUE(parse_condition(chain));
    chain += " AND x > 1";
    // The appended link starts with a space at column 10006, so its "AND" at 10007 is where level
    // 1001 would open.
    EXPECT_EQ(error_text(chain), "error at 1:10007: expression nested deeper than 1000 levels");
    // 5 + 1000 × 4 = 4005 characters, then a space; the 1001st "+" is at column 4007.
    EXPECT_EQ(error_text("x > 1" + repeat(" + 1", 1001)), "error at 1:4007: expression nested deeper than 1000 levels");
    // A chain under parentheses adds to their depth.
    EXPECT_EQ(error_text(repeat("(", 999) + "x > 1 AND x > 1 AND x > 1" + repeat(")", 999)),
              "error at 1:1016: expression nested deeper than 1000 levels");
    // Each "NOT " is 4 characters, so the 1001st NOT starts at 1000 × 4 + 1 = 4001.
    EXPECT_EQ(error_text(repeat("NOT ", 1001) + "x > 1"), "error at 1:4001: expression nested deeper than 1000 levels");
    // After 4 + 1000 × 3 = 3004 characters, the 1001st "2" is at 3005 and its "**" at 3006.
    EXPECT_EQ(error_text("x > " + repeat("2**", 1001) + "2"),
              "error at 1:3006: expression nested deeper than 1000 levels");
    // After 4 + 1000 × 2 = 2004 characters, the 1001st "f" is at 2005 and its "(" at 2006.
    EXPECT_EQ(error_text("x > " + repeat("f(", 1001) + "1" + repeat(")", 1001)),
              "error at 1:2006: expression nested deeper than 1000 levels");
}

// Each precedence level retries the operator its inner level could not complete, and a boolean atom is tried
// as a comparison and then as a group: an operand that fails deep inside must not be parsed again at every
// level, or 40 nested failing groups take longer than anyone waits. The file is a text of 594 bytes the fuzzer
// found, which took 13 s in the fuzz build.
TEST(Grammar, FailingNestedOperandsAreRefusedAtOnce) {
    // Besides the message, each case is a timing check: a parser that reparses the failing operand
    // at every level takes far longer on these 40-deep texts.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"x > " + repeat("1 - 2 * 3 ^(", 40) + "1",
         "error at 1:486: expected one of \")\", \"*\", \"**\", \"+\", \"-\", \"/\", \"^\""},
        {repeat("x > 1 OR x > 1 AND (", 40) + "x",
         "error at 1:802: expected one of \"(\", \")\", \"*\", \"**\", \"+\", \"-\", \"/\", \"<\", \"<=\", "
         "\"=\", \">\", \">=\", \"^\", \"of\""},
    };
    // substr(0, 40) keeps the trace short for texts that run to hundreds of characters.
    for (const auto& c : cases) EXPECT_EQ(error_text(c.text), c.error) << c.text.substr(0, 40);

    // OMBRELIX_TEST_DATA_DIR must be defined for this file to compile, as the directory holding
    // the test data.
    std::ifstream in(std::string(OMBRELIX_TEST_DATA_DIR) + "/expr/condition_nested_failing_groups.txt");
    // The istreambuf_iterator pair copies every byte of the file unchanged, with no line
    // splitting.
    const std::string found(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(error_text(found),
              "error at 1:403: expected one of \")\", \"*\", \"**\", \"+\", \",\", \"-\", \"/\", \"^\"");
}

// Each of the five texts is at least 1,000,000 bytes, far past the cap. All of them must stop with
// the nesting failure and not overflow the 512 KiB stack, which is enlarged only under
// AddressSanitizer.
TEST(Grammar, DeepTextsFailOnASmallStack) {
    const std::string texts[] = {
        repeat("(", 1'000'000),
        repeat("NOT ", 1'000'000),
        "x > " + repeat("2**", 1'000'000),
        "x > " + repeat("f(", 1'000'000),
        [] {  // a chain of about 1 MB
            // The loop adds 10-byte links until the text reaches 1,000,000 bytes, about 100,000
            // links, so the cap is hit long before the end.
            std::string chain = "x > 1";
            while (chain.size() < 1'000'000) chain += " AND x > 1";
            return chain;
        }(),
    };
    // The work runs on a separate thread. An ASSERT inside the lambda returns only from the
    // lambda, which skips the texts after it.
    testing::run_on_small_stack([&] {
        for (const std::string& text : texts) {
            auto parsed = parse_condition(text);
            ASSERT_FALSE(parsed);
            // Only the failure field is compared, not its position, so one line covers texts whose
            // cap is hit at different columns.
            EXPECT_EQ(parsed.error().failure, "expression nested deeper than 1000 levels") << text.substr(0, 20);
        }
    });
}

}  // namespace
}  // namespace ombrelix::expr
