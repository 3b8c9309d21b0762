#pragma once
// Composed identifiers: the one-line names users give simulation quantities, dot-separated components
// with optional options in braces (a.b:{window=10, usd}), a pattern form whose components may be "*", and
// a mapping form "pattern -> pattern". Parsing only cuts the text into views; callers give them meaning.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrelix/base/result.hpp"

namespace ombrelix::core {

// Every view points into the parsed text: a value is valid only while that text lives unchanged.
struct ComposedIdentifier {
    std::vector<std::string_view> components;  // at least one; identifiers, address texts or "*"
    std::vector<std::string_view> positional_options;
    std::vector<std::pair<std::string_view, std::string_view>> named_options;  // source order, repeats kept

    // Components joined by "."; then, if there are options, the positional values and the named options
    // sorted by name, every value in double quotes: a.b:{"1", x="3", y="2"}.
    std::string text() const;

    friend bool operator==(const ComposedIdentifier&, const ComposedIdentifier&) = default;
};

struct ComposedIdentifierMapping {
    ComposedIdentifier source;
    ComposedIdentifier target;
    friend bool operator==(const ComposedIdentifierMapping&, const ComposedIdentifierMapping&) = default;
};

struct ComposedIdentifierError {
    std::size_t line = 1;                    // 1-based
    std::size_t column = 1;                  // 1-based, in characters
    std::size_t offset = 0;                  // in bytes
    std::vector<std::string_view> expected;  // labels expected at the error position, sorted by bytes

    // "Syntax Error: error at L:C: expected ..." ("one of a, b" for several labels, "<unreported>" for none).
    std::string text() const;

    friend bool operator==(const ComposedIdentifierError&, const ComposedIdentifierError&) = default;
};

Result<ComposedIdentifier, ComposedIdentifierError> parse_composed_identifier(std::string_view text);
Result<ComposedIdentifier, ComposedIdentifierError> parse_composed_identifier_pattern(std::string_view text);
Result<ComposedIdentifierMapping, ComposedIdentifierError> parse_composed_identifier_mapping(std::string_view text);

}  // namespace ombrelix::core
