#pragma once
// The grammar of condition texts, the only way text enters the expression language: a parsing-expression
// grammar (ordered choice, backtracking, no memoisation) parsed by hand. A failed parse runs a second time
// to collect everything expected at the farthest offset where anything failed to match.
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/expr/boolean_expression.hpp"
#include "ombrelix/expr/parse_error.hpp"

namespace ombrelix::expr {

// The tree of a condition, every identifier Unchecked, or where and why the text is malformed. Texts
// nested deeper than kMaxNesting, and number literals that do not convert, stop the parse at once.
Result<BooleanExpression, ParseError> parse_condition(std::string_view text);

}  // namespace ombrelix::expr
