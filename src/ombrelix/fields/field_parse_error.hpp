#pragma once
// The failures of resolving a metric reference written inside other text (the expression language): the
// composed-identifier grammar's and the registry's failures, and the language's own checks.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/fields/registry_error.hpp"

namespace ombrelix::fields {

class FieldParseError {
public:
    enum class Kind : std::uint8_t {
        InvalidSyntax,                   // metric, error
        InvalidMetric,                   // metric, context
        InvalidTimeseries,               // (unused)
        InvalidTokenPair,                // token_pair
        InvalidToken,                    // token
        MissingOption,                   // msg
        UnusedOptions,                   // msg
        DuplicatedOption,                // msg
        NoActorSupport,                  // protocol
        NotComposedMetric,               // metric
        InvalidActorMetricFormat,        // metric, actor
        UnknownActorProtocol,            // protocol
        UnknownActorOrProtocol,          // name
        UnsupportedActorVariableOption,  // name
        InvalidActorVariable,            // variable, actor
        InvalidIdentifier,               // the grammar's failure
        BadIdentifier,                   // the registry's failure
    };

    // A variant with text members, given in declared order (for example InvalidMetric(metric, context)).
    static FieldParseError make(Kind kind, std::string first = {}, std::string second = {});
    static FieldParseError invalid_identifier(core::ComposedIdentifierError error);
    static FieldParseError bad_identifier(RegistryError error);

    Kind kind() const noexcept { return kind_; }
    const std::string& first() const noexcept { return first_; }
    const std::string& second() const noexcept { return second_; }
    const core::ComposedIdentifierError* grammar_error() const noexcept {
        return std::get_if<core::ComposedIdentifierError>(&nested_);
    }
    const RegistryError* registry_error() const noexcept { return std::get_if<RegistryError>(&nested_); }

    std::string text() const;
    // Record variants with their member names (InvalidMetric { metric: "..", context: ".." }); the last two
    // variants with their one positional member.
    std::string debug_text() const;

    friend bool operator==(const FieldParseError&, const FieldParseError&) = default;

private:
    FieldParseError(Kind kind, std::string first, std::string second,
                    std::variant<std::monostate, core::ComposedIdentifierError, RegistryError> nested)
        : kind_(kind), first_(std::move(first)), second_(std::move(second)), nested_(std::move(nested)) {}

    Kind kind_;
    std::string first_;
    std::string second_;
    std::variant<std::monostate, core::ComposedIdentifierError, RegistryError> nested_;
};

// A field-parse error with where it happened: "<error> in <context>".
struct ContextualFieldParseError {
    std::string context;
    FieldParseError error;

    std::string text() const { return error.text() + " in " + context; }
    std::string debug_text() const;
    friend bool operator==(const ContextualFieldParseError&, const ContextualFieldParseError&) = default;
};

}  // namespace ombrelix::fields
