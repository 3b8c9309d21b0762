/*
 * Checks that each SimulatorError variant gives the expected user text and debug text, including
 * nested Generics lists and the multi-line debug layout. It also checks that a SimulatorError
 * turned into the general Error and wrapped with context can be recovered by from_error, and that
 * SpotOracleError variants give their texts. Each case pairs a constructed error with the exact
 * strings compared against text() and debug_text().
 */
#include <gtest/gtest.h>

#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::simulator {
namespace {

// Builds an address whose last of twenty bytes is set to 1, so its expected printed form is the
// zeros string below.
core::EthAddr last_byte_one() {
    core::EthAddr address;
    address.bytes[19] = 1;
    return address;
}

// Parses the pair text; value() assumes the parse succeeds.
core::TokenSymbolPair usdc_weth() { return core::TokenSymbolPair::parse("USDC/WETH").value(); }

TEST(SimulatorError, DisplayAndDebugTexts) {
    struct Case {
        SimulatorError error;
        std::string text;
        std::string debug;
    };
    // Forty hex digits, 39 zeros then a 1, matching the address from last_byte_one.
    const std::string zeros = "0x" + std::string(39, '0') + "1";
    std::vector<Case> cases;
    cases.push_back({SimulatorError::BlockNotFound{42}, "Block not found: 42", "BlockNotFound(42)"});
    cases.push_back({SimulatorError::InvalidTimeStamp{-5}, "Invalid timestamp: -5", "InvalidTimeStamp(-5)"});
    cases.push_back({SimulatorError::ContractNotFoundAtBlock{Asset{last_byte_one()}, 7},
                     "Contract Asset { address: " + zeros + " } not found at block 7",
                     "ContractNotFoundAtBlock(Asset { address: " + zeros + " }, 7)"});
    // Nested errors inside Generics print with their debug texts in brackets, in both the user
    // text and the debug text.
    cases.push_back({SimulatorError::Generics{{SimulatorError::BlockNotFound{1}, SimulatorError::BlockNotFound{2}}},
                     "Generic errors: [BlockNotFound(1), BlockNotFound(2)]",
                     "Generics([BlockNotFound(1), BlockNotFound(2)])"});
    // An empty Generics still prints its empty brackets.
    cases.push_back({SimulatorError::Generics{}, "Generic errors: []", "Generics([])"});
    // A default EnvVarError reads as "environment variable not found" in the text and as
    // NotPresent in the debug text.
    cases.push_back({SimulatorError::EnvironmentVariable{EnvVarError{}, "X"},
                     "Environment variable X: environment variable not found",
                     "EnvironmentVariable { source: NotPresent, name: \"X\" }"});
    cases.push_back({SimulatorError::Proxy{}, "Proxy error", "Proxy"});
    // The user text shows only the outer message, while the debug text carries the whole cause
    // chain.
    cases.push_back({SimulatorError::generic(Error("outer", {"inner"})), "Generic error: outer",
                     "Generic(outer\n\nCaused by:\n    inner)"});
    cases.push_back({SimulatorError::UnknownActor{core::SharedStr("bob")}, "Unknown actor: bob",
                     "UnknownActor(SharedStr(\"bob\"))"});
    cases.push_back({SimulatorError::MismatchedBlockIntervalBounds{},
                     "Mismatched block interval bounds: start and end must be the same type (both BlockNumber or both "
                     "Timestamp)",
                     "MismatchedBlockIntervalBounds"});
    // The expected debug text embeds the pair's own debug text, so it is built from usdc_weth()
    // instead of being written out.
    cases.push_back({SimulatorError::Spot{SpotOracleError::NoDataSourceForThisPair{usdc_weth()}},
                     "Spot error: No data source found for pair USDC/WETH",
                     "Spot(NoDataSourceForThisPair(" + usdc_weth().debug_text() + "))"});
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.text(), c.text);
        EXPECT_EQ(c.error.debug_text(), c.debug);
    }
}

// In the multi-line layout each nested level indents four more spaces, and every item, even the
// last, is followed by a comma. Unit variants such as Proxy stay on one line.
TEST(SimulatorError, MultiLineDebugTexts) {
    const auto multi_line = [](const SimulatorError& e) {
        return core::debug_string(e, core::DebugLayout::multi_line);
    };
    EXPECT_EQ(multi_line(SimulatorError::Generics{{SimulatorError::Proxy{}, SimulatorError::BlockNotFound{3}}}),
              "Generics(\n"
              "    [\n"
              "        Proxy,\n"
              "        BlockNotFound(\n"
              "            3,\n"
              "        ),\n"
              "    ],\n"
              ")");
    EXPECT_EQ(multi_line(SimulatorError::EnvironmentVariable{EnvVarError{}, "X"}),
              "EnvironmentVariable {\n    source: NotPresent,\n    name: \"X\",\n}");
    EXPECT_EQ(multi_line(SimulatorError::Generics{}), "Generics(\n    [],\n)");
    EXPECT_EQ(multi_line(SimulatorError::Proxy{}), "Proxy");
}

// into_error boxes the error and context wraps it again, yet from_error must still reach the
// SimulatorError beneath the added context.
TEST(SimulatorError, SurvivesTheTripThroughTheGeneralError) {
    Error boxed = SimulatorError(SimulatorError::Generics{{SimulatorError::BlockNotFound{3}}}).into_error();
    EXPECT_EQ(boxed.message(), "Generic errors: [BlockNotFound(3)]");
    const Error wrapped = std::move(boxed).context("step failed");
    const SimulatorError* back = SimulatorError::from_error(wrapped);
    ASSERT_NE(back, nullptr);
    const auto* generics = back->as<SimulatorError::Generics>();
    ASSERT_NE(generics, nullptr);
    ASSERT_EQ(generics->errors.size(), 1u);
    EXPECT_EQ(generics->errors[0].as<SimulatorError::BlockNotFound>()->block, 3u);
    // A plain Error holds no SimulatorError, so from_error gives null.
    EXPECT_EQ(SimulatorError::from_error(Error("plain")), nullptr);
}

TEST(SpotOracleError, Texts) {
    // The two lengths appear in the text and the debug text in the order they were given.
    EXPECT_EQ(SpotOracleError(SpotOracleError::TimestampLengthsNotEqualPathsLength{3, 2}).text(),
              "Timestamps length (3) and path length (2) do not match");
    EXPECT_EQ(SpotOracleError(SpotOracleError::TimestampLengthsNotEqualPathsLength{3, 4}).debug_text(),
              "TimestampLengthsNotEqualPathsLength(3, 4)");
    EXPECT_EQ(SpotOracleError(SpotOracleError::MissingTokenSymbol{core::TokenSymbol::create("WETH").value()}).text(),
              "Pool info missing token symbol: TokenSymbol(SharedStr(\"WETH\"))");
    EXPECT_EQ(SpotOracleError(SpotOracleError::DuplicateProcesses{}).text(), "Duplicate processes: []");
    EXPECT_EQ(SpotOracleError(SpotOracleError::BadGraph{}).debug_text(), "BadGraph");
    core::ValidationReport report;
    report.add(core::ValidationPath(), "bad value");
    // The report's text ends with a newline, which carries into the error text.
    EXPECT_EQ(SpotOracleError(SpotOracleError::ValidationError{report}).text(), "Validation error: bad value\n");
}

}  // namespace
}  // namespace ombrelix::simulator
