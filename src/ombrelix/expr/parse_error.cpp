/*
 * Builds a parse error's message from its location and either the failure text or the expected
 * list.
 */
#include "ombrelix/expr/parse_error.hpp"

namespace ombrelix::expr {

std::string ParseError::text() const {
    return core::error_at_text(location) + (failure.empty() ? core::expected_text(expected) : failure);
}

}  // namespace ombrelix::expr
