#pragma once
// Paths as texts: the extension of the last component (after its last dot, unless that dot starts the
// component) and replacing it.
#include <optional>
#include <string>
#include <string_view>

namespace ombrelix::util {

// The extension without its dot; none when the last component has no dot after its first character.
std::optional<std::string> path_extension(const std::string& path);
// The path with its extension replaced by `extension` (appended with a dot when it has none; an empty
// `extension` removes it).
std::string with_extension(const std::string& path, std::string_view extension);

}  // namespace ombrelix::util
