// Display and debug texts of the field layer's errors.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/fields/field_parse_error.hpp"
#include "ombrelix/fields/parameter_binding_error.hpp"
#include "ombrelix/fields/registry_error.hpp"

namespace ombrelix::fields {
namespace {

// Each ParameterBindingError variant is built from a brace-initialised struct. text() writes that
// struct's values into a fixed sentence. For DuplicateParameter{"token", "WETH", "USDC", 0}, the
// name, both values and the position all appear.
TEST(FieldErrors, ParameterBindingTexts) {
    using E = ParameterBindingError;
    EXPECT_EQ(E(E::UnknownPositionalParameter{1, "x"}).text(), "Unknown positional parameter 1: x");
    EXPECT_EQ(E(E::UnknownNamedParameter{"foo", "1"}).text(), "Unknown named parameter foo: 1");
    EXPECT_EQ(E(E::MissingNamedParameter{"tick"}).text(), "Missing named parameter tick");
    EXPECT_EQ(E(E::MissingNamedPosParameter{"token", 0}).text(), "Missing named positional parameter token(0)");
    EXPECT_EQ(E(E::DuplicateParameter{"token", "WETH", "USDC", 0}).text(),
              "Duplicate parameter token: WETH and USDC at position 0");
    // debug_text() differs from text(): it prints the variant name with its values as a tuple,
    // strings quoted and the position bare.
    EXPECT_EQ(E(E::DuplicateParameter{"token", "WETH", "USDC", 0}).debug_text(),
              "DuplicateParameter(\"token\", \"WETH\", \"USDC\", 0)");
}

// RegistryError::ParseError wraps a general Error. text() puts "Error parsing field: " before the
// wrapped message only, so the wrapped causes are not part of the text.
TEST(FieldErrors, RegistryTexts) {
    const RegistryError parse(
        RegistryError::ParseError{Error("Error in option token:", {"Symbol DAI is not allowed here"})});
    EXPECT_EQ(parse.text(), "Error parsing field: Error in option token:");
    // to_error() keeps the prefixed text as the message. It builds causes from the wrapped message
    // followed by the wrapped causes, so one message and one cause give two causes here.
    const Error general = parse.to_error();
    EXPECT_EQ(general.message(), "Error parsing field: Error in option token:");
    EXPECT_EQ(general.causes(), (std::vector<std::string>{"Error in option token:", "Symbol DAI is not allowed here"}));
    EXPECT_EQ(RegistryError(RegistryError::UnknownProtocol{"pool1"}).debug_text(), "UnknownProtocol(\"pool1\")");
    // IdentifierOrAddr::create and Identifier::create are dereferenced without a check, so the
    // test relies on "p" and "a" being accepted.
    EXPECT_EQ(
        RegistryInsertError(RegistryInsertError::ProtocolAlreadyExists{*core::IdentifierOrAddr::create("p")}).text(),
        "Protocol already exists p");
    EXPECT_EQ(RegistryInsertError(RegistryInsertError::ActorAlreadyExists{*core::Identifier::create("a")}).text(),
              "Actor already exists a");
}

// FieldParseError::make takes a kind and up to two texts, and each kind uses them differently.
// InvalidMetric puts the second text ("scalar") before the metric. MissingOption and UnusedOptions
// return the text as it is, so an empty text gives an empty message. InvalidActorMetricFormat
// shows only the actor.
TEST(FieldErrors, FieldParseTexts) {
    using K = FieldParseError::Kind;
    struct Case {
        FieldParseError error;
        std::string text;
    };
    const std::vector<Case> cases{
        {FieldParseError::make(K::InvalidSyntax, "m", "bad"), "Invalid metric syntax while parsing 'm': bad"},
        {FieldParseError::make(K::InvalidMetric, "m", "scalar"), "Invalid scalar metric 'm'"},
        {FieldParseError::make(K::InvalidTimeseries), "Requires a timeseries got a scalar"},
        {FieldParseError::make(K::InvalidTokenPair, "A/A"), "Invalid token pair 'A/A'"},
        {FieldParseError::make(K::InvalidToken, "X"), "Invalid token 'X'"},
        {FieldParseError::make(K::MissingOption, ""), ""},
        {FieldParseError::make(K::UnusedOptions, "left over"), "left over"},
        {FieldParseError::make(K::DuplicatedOption, "x"), "Duplicated option x"},
        {FieldParseError::make(K::NoActorSupport, "p"), "Actor doesn't support protocol 'p'"},
        {FieldParseError::make(K::NotComposedMetric, "v"), "Undefined local (non-composite) variable v"},
        {FieldParseError::make(K::InvalidActorMetricFormat, "m", "alice"),
         "Expected 'alice.(all|variables|<protocol_name>).<metric>' format"},
        {FieldParseError::make(K::UnknownActorProtocol, "p"), "Unknown actor protocol 'p'"},
        {FieldParseError::make(K::UnknownActorOrProtocol, "n"), "Unknown actor or protocol 'n'"},
        {FieldParseError::make(K::UnsupportedActorVariableOption, "o"), "Actor variables can't take option 'o'"},
        {FieldParseError::make(K::InvalidActorVariable, "v", "alice"), "Invalid actor variable 'v' for actor 'alice'"},
        {FieldParseError::bad_identifier(RegistryError(RegistryError::UnknownProtocol{"pool1"})),
         "Unknown protocol pool1"},
        {FieldParseError::invalid_identifier(core::parse_composed_identifier("").error()),
         "Syntax Error: error at 1:1: expected composed identifier"},
    };
    // Each case compares only text(); debug texts are checked separately below.
    for (const auto& c : cases) EXPECT_EQ(c.error.text(), c.text);

    // The context comes first in the braces, but text() writes the inner error's text first and
    // then " in " and the context.
    const ContextualFieldParseError contextual{"'X' starting at position 4",
                                               FieldParseError::make(K::InvalidToken, "X")};
    EXPECT_EQ(contextual.text(), "Invalid token 'X' in 'X' starting at position 4");
    // The debug form nests the inner error's struct-style debug text inside the outer struct.
    EXPECT_EQ(
        contextual.debug_text(),
        "ContextualFieldParseError { context: \"'X' starting at position 4\", error: InvalidToken { token: \"X\" } }");
    // The metric "m" is missing from text() for this kind, yet debug_text() still shows it.
    EXPECT_EQ(FieldParseError::make(K::InvalidActorMetricFormat, "m", "a").debug_text(),
              "InvalidActorMetricFormat { metric: \"m\", actor: \"a\" }");
}

}  // namespace
}  // namespace ombrelix::fields
