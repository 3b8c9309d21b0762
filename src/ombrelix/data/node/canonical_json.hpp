#pragma once
// JSON values of the node's requests and answers: the canonical text (object members sorted by their keys
// byte by byte at every depth, no blanks; the text the transport cache hashes into its keys), the compact
// text in the members' own order, and the comparison of two values as JSON (member order aside, but the
// repeats of a key compare in their own order, as the canonical text writes them; integers never equal
// floating values).
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::data::node {

std::string canonical_json(const record::Value& value);
std::string compact_json(const record::Value& value);
std::string pretty_json(const record::Value& value);

bool json_values_equal(const record::Value& a, const record::Value& b);

// One JSON value; only blanks, tabs, carriage returns and line feeds may follow it.
Result<record::Value, record::ReadError> parse_json(std::string_view text);

}  // namespace ombrelix::data::node
