#pragma once
// A metric text that a field parser does not know.
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/core/debug_string.hpp"

namespace ombrelix::fields {

struct UnknownField {
    std::string name;

    std::string text() const { return "Unknown field " + name; }
    std::string debug_text() const { return "UnknownField { name: " + core::debug_quoted(name) + " }"; }
    Error to_error() const { return Error(text()); }

    friend bool operator==(const UnknownField&, const UnknownField&) = default;
};

}  // namespace ombrelix::fields
