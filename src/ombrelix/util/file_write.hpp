#pragma once
// Writing files whole through a temporary name in the same folder, so that no reader ever sees half a
// file: the pieces go to ".<name>.<pid>.<tid>.tmp" (a dot name no reader of ours opens), which then takes
// its final name, either replacing what stood there or only where nothing does.
#include <initializer_list>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"

namespace ombrelix::util {

struct FileWriteError {
    // What failed: creating the temporary, writing it, or giving it its final name.
    enum class Step { Create, Write, Name };
    Step step = Step::Create;
    int code = 0;  // the errno value
};

// The temporary name a writer of `path` uses.
std::string temp_path_beside(const std::string& path);

// Writes the pieces into a new temporary file beside `path` and returns its name; on failure nothing is
// left behind.
Result<std::string, FileWriteError> write_temp_file(const std::string& path,
                                                    std::initializer_list<std::string_view> pieces);

// The file at `path` replaced (or created) whole.
Result<void, FileWriteError> replace_file(const std::string& path, std::initializer_list<std::string_view> pieces);

// The file created whole unless something already stands at `path` (then it stays untouched and this
// succeeds): a hard link, or a rename that refuses to replace where the file system has no hard links.
// EOPNOTSUPP when neither is possible.
Result<void, FileWriteError> create_file_once(const std::string& path, std::initializer_list<std::string_view> pieces);

}  // namespace ombrelix::util
