#pragma once
// The raw texts of the members of a JSON object or the elements of an array, for texts already known to
// be valid JSON (parse them first): results and payloads are kept byte for byte as the node wrote them.
#include <string_view>
#include <utility>
#include <vector>

namespace ombrelix::data::node {

// Keys as written between their quotes (escapes are not decoded) and the values' raw texts.
std::vector<std::pair<std::string_view, std::string_view>> raw_members(std::string_view object);
std::vector<std::string_view> raw_elements(std::string_view array);

}  // namespace ombrelix::data::node
