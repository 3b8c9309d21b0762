/*
 * Declares the five binding failure kinds as plain records with member-wise equality and gathers
 * them into one variant, which ParameterBindingError builds on through VariantError. Its text and
 * debug_text are defined by visitors over that variant, and to_error turns the reader text into a
 * general Error.
 */
#pragma once
// The failures of binding the options of a metric text to the metric's parameters.
#include <cstddef>
#include <string>
#include <variant>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/variant_error.hpp"

namespace ombrelix::fields {

// Holds the alternatives together with the Kind variant, and is the template argument
// ParameterBindingError passes to VariantError.
struct ParameterBindingErrorKinds {
    struct UnknownPositionalParameter {
        std::size_t position;
        std::string text;
        // Each kind defaults its equality, so two values are equal only when every member matches;
        // std::variant equality over Kind relies on these operators.
        friend bool operator==(const UnknownPositionalParameter&, const UnknownPositionalParameter&) = default;
    };
    struct UnknownNamedParameter {
        std::string name;
        std::string text;
        friend bool operator==(const UnknownNamedParameter&, const UnknownNamedParameter&) = default;
    };
    struct MissingNamedParameter {
        std::string name;
        friend bool operator==(const MissingNamedParameter&, const MissingNamedParameter&) = default;
    };
    struct MissingNamedPosParameter {
        std::string name;
        std::size_t position;
        friend bool operator==(const MissingNamedPosParameter&, const MissingNamedPosParameter&) = default;
    };
    // Carries both competing texts and the position at which the positional text was given, so the
    // message can show the two values side by side.
    struct DuplicateParameter {
        std::string name;
        std::string named_text;
        std::string positional_text;
        std::size_t position;
        friend bool operator==(const DuplicateParameter&, const DuplicateParameter&) = default;
    };
    using Kind = std::variant<UnknownPositionalParameter, UnknownNamedParameter, MissingNamedParameter,
                              MissingNamedPosParameter, DuplicateParameter>;
};

class ParameterBindingError : public VariantError<ParameterBindingErrorKinds> {
public:
    using VariantError::VariantError;
    // For example "Missing named positional parameter token(0)".
    std::string text() const;
    // The variant name and its members in order, for example MissingNamedParameter("tick").
    std::string debug_text() const;
    // Only the reader-facing sentence reaches the Error; the kind and its members are not carried
    // along.
    Error to_error() const { return Error(text()); }
};

}  // namespace ombrelix::fields
