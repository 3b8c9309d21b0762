/*
 * Builds the user-facing messages and the debug forms of FieldParseError. A table indexed by the
 * kind gives each variant's debug name and up to two member labels, and debug_text pairs those
 * labels with the two stored strings. The two identifier kinds carry a nested grammar or registry
 * error instead, and that error supplies both texts. The factories fill either the strings, with
 * std::monostate as the nested part, or the nested error with empty strings.
 */
#include "ombrelix/fields/field_parse_error.hpp"

#include <array>
#include <string_view>

#include "ombrelix/core/debug_string.hpp"

namespace ombrelix::fields {
namespace {

struct VariantInfo {
    std::string_view name;
    std::string_view first;  // member names; empty when the variant has fewer members
    std::string_view second;
};

// debug_text indexes this table with the numeric value of the kind, so the entries must stay in
// the enumerators' order. The three entries with an empty first label are InvalidTimeseries,
// InvalidIdentifier and BadIdentifier, and debug_text returns for each of them before it reads a
// label.
constexpr std::array<VariantInfo, 17> kVariants{{
    {"InvalidSyntax", "metric", "error"},
    {"InvalidMetric", "metric", "context"},
    {"InvalidTimeseries", "", ""},
    {"InvalidTokenPair", "token_pair", ""},
    {"InvalidToken", "token", ""},
    {"MissingOption", "msg", ""},
    {"UnusedOptions", "msg", ""},
    {"DuplicatedOption", "msg", ""},
    {"NoActorSupport", "protocol", ""},
    {"NotComposedMetric", "metric", ""},
    {"InvalidActorMetricFormat", "metric", "actor"},
    {"UnknownActorProtocol", "protocol", ""},
    {"UnknownActorOrProtocol", "name", ""},
    {"UnsupportedActorVariableOption", "name", ""},
    {"InvalidActorVariable", "variable", "actor"},
    {"InvalidIdentifier", "", ""},
    {"BadIdentifier", "", ""},
}};

// Renders the position fields as decimal numbers and each expected entry through debug_quoted,
// separated by ", ", in the same braced style as the other debug forms.
std::string grammar_error_debug(const core::ComposedIdentifierError& e) {
    std::string out = "ComposedIdentifierError { line: " + std::to_string(e.line) +
                      ", column: " + std::to_string(e.column) + ", offset: " + std::to_string(e.offset) +
                      ", expected: [";
    for (std::size_t i = 0; i < e.expected.size(); ++i) {
        if (i != 0) out += ", ";
        out += core::debug_quoted(e.expected[i]);
    }
    return out + "] }";
}

}  // namespace

FieldParseError FieldParseError::make(Kind kind, std::string first, std::string second) {
    // std::monostate marks a kind that keeps its details in the two strings rather than in a
    // nested error.
    return FieldParseError(kind, std::move(first), std::move(second), std::monostate{});
}

FieldParseError FieldParseError::invalid_identifier(core::ComposedIdentifierError error) {
    return FieldParseError(Kind::InvalidIdentifier, {}, {}, std::move(error));
}

FieldParseError FieldParseError::bad_identifier(RegistryError error) {
    return FieldParseError(Kind::BadIdentifier, {}, {}, std::move(error));
}

std::string FieldParseError::text() const {
    switch (kind_) {
        case Kind::InvalidSyntax: return "Invalid metric syntax while parsing '" + first_ + "': " + second_;
        // second_ names the metric family. For first_ "spot" and second_ "actor" this gives
        // "Invalid actor metric 'spot'".
        case Kind::InvalidMetric: return "Invalid " + second_ + " metric '" + first_ + "'";
        case Kind::InvalidTimeseries: return "Requires a timeseries got a scalar";
        case Kind::InvalidTokenPair: return "Invalid token pair '" + first_ + "'";
        case Kind::InvalidToken: return "Invalid token '" + first_ + "'";
        // MissingOption and UnusedOptions store a complete message built by the caller, so it is
        // returned as it is.
        case Kind::MissingOption: return first_;
        case Kind::UnusedOptions: return first_;
        case Kind::DuplicatedOption: return "Duplicated option " + first_;
        case Kind::NoActorSupport: return "Actor doesn't support protocol '" + first_ + "'";
        case Kind::NotComposedMetric: return "Undefined local (non-composite) variable " + first_;
        case Kind::InvalidActorMetricFormat:
            // Only second_, the actor, appears here. For second_ "trader" the text is "Expected
            // 'trader.(all|variables|<protocol_name>).<metric>' format", and the metric in first_
            // is left out.
            return "Expected '" + second_ + ".(all|variables|<protocol_name>).<metric>' format";
        case Kind::UnknownActorProtocol: return "Unknown actor protocol '" + first_ + "'";
        case Kind::UnknownActorOrProtocol: return "Unknown actor or protocol '" + first_ + "'";
        case Kind::UnsupportedActorVariableOption: return "Actor variables can't take option '" + first_ + "'";
        case Kind::InvalidActorVariable: return "Invalid actor variable '" + first_ + "' for actor '" + second_ + "'";
        // Both identifier kinds take their message from the nested error that their factory
        // stored.
        case Kind::InvalidIdentifier: return grammar_error()->text();
        case Kind::BadIdentifier: return registry_error()->text();
    }
    // Reached only by a kind_ value outside the listed enumerators, which gets an empty message.
    return {};
}

std::string FieldParseError::debug_text() const {
    const auto& info = kVariants[static_cast<std::size_t>(kind_)];
    std::string out(info.name);
    if (kind_ == Kind::InvalidIdentifier) return out + "(" + grammar_error_debug(*grammar_error()) + ")";
    if (kind_ == Kind::BadIdentifier) return out + "(" + registry_error()->debug_text() + ")";
    // A variant without members is shown with a unit placeholder so that it keeps the braced form.
    if (kind_ == Kind::InvalidTimeseries) return out + " { unused: () }";
    // For InvalidToken with first_ "XYZ" this builds InvalidToken { token: followed by the
    // debug_quoted form of XYZ and a closing brace. The second pair is added only when the table
    // names a second member.
    out += " { " + std::string(info.first) + ": " + core::debug_quoted(first_);
    if (!info.second.empty()) out += ", " + std::string(info.second) + ": " + core::debug_quoted(second_);
    return out + " }";
}

// The context is quoted, and the inner error is nested through its own debug form.
std::string ContextualFieldParseError::debug_text() const {
    return "ContextualFieldParseError { context: " + core::debug_quoted(context) + ", error: " + error.debug_text() +
           " }";
}

}  // namespace ombrelix::fields
