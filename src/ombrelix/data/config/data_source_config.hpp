#pragma once
// Loading the data-source file once per process. Whichever comes first, the file named by
// DALVORIN_CONFIG or an explicit path, decides the configuration for the rest of the process; a failed
// load is kept and its text reported again on every later call.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/config/data_source.hpp"

namespace ombrelix::data {

using SharedDataSource = std::shared_ptr<const DataSource>;

// Reads and parses the file at `path`: its operating-system error, "stream did not contain valid UTF-8",
// or the TOML reader's error.
Result<DataSource, Error> read_data_source_config(const std::string& path);

// "DALVORIN_CONFIG environment variable not set".
Error config_env_missing_error();

// A once-filled cell of the configuration (or of the failure to load it).
class DataSourceCell {
public:
    // Fills the cell from `path` on the first call; later calls ignore the path. A stored failure comes
    // back as a new error with the same text (not its causes).
    Result<SharedDataSource, Error> get_or_load(const std::string& path);
    // The path of the one load, once a get_or_load call has returned.
    const std::optional<std::string>& loaded_path() const { return path_; }

private:
    std::once_flag once_;
    std::optional<Result<SharedDataSource, Error>> loaded_;
    std::optional<std::string> path_;
};

// The process-wide configuration from an explicit path.
Result<SharedDataSource, Error> data_source_config(const std::string& path);

// The file the process-wide configuration was read from (or failed to be), once it was loaded.
std::optional<std::string> data_source_config_path();

// The process-wide configuration from the path in DALVORIN_CONFIG. The variable is read on every call, so
// an unset (or non-UTF-8) variable fails even when the configuration was already loaded from a path.
Result<SharedDataSource, Error> load_data_source_config();

}  // namespace ombrelix::data
