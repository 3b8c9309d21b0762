/*
 * Turns each kind of parameter binding failure into one of two strings: a sentence for readers, or
 * a debug form that names the variant and lists its members. Each form is a visitor with one
 * overload per alternative, applied to `kind()` through std::visit. So every alternative of the
 * Kind variant needs an overload in both visitors, and a new kind without one does not compile.
 */
#include "ombrelix/fields/parameter_binding_error.hpp"

#include <string>

#include "ombrelix/core/debug_string.hpp"

namespace ombrelix::fields {
namespace {

// Reader-facing sentences. For example, DuplicateParameter{"fee", "3000", "500", 1} reads
// "Duplicate parameter fee: 3000 and 500 at position 1".
struct Text {
    std::string operator()(const ParameterBindingError::UnknownPositionalParameter& e) const {
        return "Unknown positional parameter " + std::to_string(e.position) + ": " + e.text;
    }
    std::string operator()(const ParameterBindingError::UnknownNamedParameter& e) const {
        return "Unknown named parameter " + e.name + ": " + e.text;
    }
    std::string operator()(const ParameterBindingError::MissingNamedParameter& e) const {
        return "Missing named parameter " + e.name;
    }
    std::string operator()(const ParameterBindingError::MissingNamedPosParameter& e) const {
        // There is no space before the parenthesis, so parameter token at position 0 reads
        // "Missing named positional parameter token(0)".
        return "Missing named positional parameter " + e.name + "(" + std::to_string(e.position) + ")";
    }
    std::string operator()(const ParameterBindingError::DuplicateParameter& e) const {
        return "Duplicate parameter " + e.name + ": " + e.named_text + " and " + e.positional_text + " at position " +
               std::to_string(e.position);
    }
};

// Strings go through core::debug_quoted and numbers are printed bare, in the order the members are
// declared, so MissingNamedParameter{"tick"} gives MissingNamedParameter followed by the quoted
// name in parentheses.
struct Debug {
    static std::string q(const std::string& s) { return core::debug_quoted(s); }
    std::string operator()(const ParameterBindingError::UnknownPositionalParameter& e) const {
        return "UnknownPositionalParameter(" + std::to_string(e.position) + ", " + q(e.text) + ")";
    }
    std::string operator()(const ParameterBindingError::UnknownNamedParameter& e) const {
        return "UnknownNamedParameter(" + q(e.name) + ", " + q(e.text) + ")";
    }
    std::string operator()(const ParameterBindingError::MissingNamedParameter& e) const {
        return "MissingNamedParameter(" + q(e.name) + ")";
    }
    std::string operator()(const ParameterBindingError::MissingNamedPosParameter& e) const {
        return "MissingNamedPosParameter(" + q(e.name) + ", " + std::to_string(e.position) + ")";
    }
    std::string operator()(const ParameterBindingError::DuplicateParameter& e) const {
        return "DuplicateParameter(" + q(e.name) + ", " + q(e.named_text) + ", " + q(e.positional_text) + ", " +
               std::to_string(e.position) + ")";
    }
};

}  // namespace

std::string ParameterBindingError::text() const { return std::visit(Text{}, kind()); }
std::string ParameterBindingError::debug_text() const { return std::visit(Debug{}, kind()); }

}  // namespace ombrelix::fields
