/*
 * Both functions locate the extension through `extension_dot`, so reading an extension and
 * replacing it agree on where it starts.
 */
#include "ombrelix/util/path_text.hpp"

namespace ombrelix::util {
namespace {

std::optional<std::size_t> extension_dot(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A dot at or before the start of the last component does not count. In "d.x/f" the dot (3) is
    // before name_at (4), and in ".rc" the dot is at 0, equal to name_at.
    if (dot == std::string::npos || dot <= name_at) return std::nullopt;
    return dot;
}

}  // namespace

std::optional<std::string> path_extension(const std::string& path) {
    const auto dot = extension_dot(path);
    if (!dot) return std::nullopt;
    // "a.tar.gz" gives "gz", and "a." gives an empty extension, which is not the same as none.
    return path.substr(*dot + 1);
}

std::string with_extension(const std::string& path, std::string_view extension) {
    const auto dot = extension_dot(path);
    // ("a.txt", "") gives "a", and ("a", "md") gives "a.md".
    std::string out = dot ? path.substr(0, *dot) : path;
    if (!extension.empty()) {
        out += '.';
        out += extension;
    }
    return out;
}

}  // namespace ombrelix::util
