#pragma once
// Reading a whole file into memory in one buffer sized from the file's length.
#include <string>

#include "ombrelix/base/result.hpp"

namespace ombrelix::util {

struct FileReadError {
    bool opened = false;  // false: the open failed; true: reading the opened file failed
    int code = 0;         // the errno value
};

Result<std::string, FileReadError> read_whole_file(const std::string& path);

}  // namespace ombrelix::util
