#pragma once
// Why a condition text could not be parsed: where (line, column in characters, byte offset) and either
// what the grammar expected there or what stopped it (a number it cannot hold, too deep a nesting).
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/core/grammar_scanner.hpp"

namespace ombrelix::expr {

struct ParseError {
    core::TextLocation location;
    // The tokens (in double quotes) and labels tried and failed at the farthest offset, sorted by bytes,
    // without repeats. Empty when `failure` says what stopped the parse.
    std::vector<std::string_view> expected;
    // "while parsing float number '1e29'", "expression nested deeper than 1000 levels"; else empty.
    std::string failure;

    // "error at 1:2: expected one of \"(\", \"*\"", or "error at 1:5: while parsing float number '1e29'".
    std::string text() const;

    friend bool operator==(const ParseError&, const ParseError&) = default;
};

}  // namespace ombrelix::expr
