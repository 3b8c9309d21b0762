#pragma once
// Writing files whole through a temporary name in the same folder, so that no reader ever sees half a
// file: the pieces go to ".<name>.<pid>.<tid>.tmp" (a dot name no reader of ours opens), which then takes
// its final name, either replacing what stood there or only where nothing does.
//
// A writer killed half-way leaves its temporary behind. The writer of a temporary holds an exclusive lock
// (flock) on it until the temporary has its final name, and every write sweeps its folder now and then:
// a temporary is removed only when the process its name gives no longer exists and nobody holds its lock,
// so neither a live writer in another process nor one whose process id was taken over by a new process
// loses its temporary. (A dead writer's temporary whose process id is in use again stays until that
// process ends.)
#include <cstddef>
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

// The file at `path` replaced (or created) whole.
Result<void, FileWriteError> replace_file(const std::string& path, std::initializer_list<std::string_view> pieces);

// The file created whole unless something already stands at `path` (then it stays untouched and this
// succeeds): a hard link, or a rename that refuses to replace where the file system has no hard links.
// EOPNOTSUPP when neither is possible.
Result<void, FileWriteError> create_file_once(const std::string& path, std::initializer_list<std::string_view> pieces);

// Removes the temporaries in `folder` (empty: the working folder) of writers that no longer exist, and gives
// their number. The writes above do this themselves, at most once a minute per folder and process.
std::size_t remove_stale_temporaries(const std::string& folder);

}  // namespace ombrelix::util
