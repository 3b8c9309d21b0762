#pragma once
// Texts of operating-system errors (errno values): the full message, and the short name of its kind.
#include <string>
#include <string_view>

namespace ombrelix::util {

// The system's message and the code: "No such file or directory (os error 2)".
std::string os_error_text(int code);

// The kind of an error as a few words ("entity not found", "permission denied", "not a directory", ...;
// "uncategorized error" for a code without a closer kind).
std::string_view io_error_kind_text(int code);

}  // namespace ombrelix::util
