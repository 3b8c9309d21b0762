/*
 * Reads the data-source file and keeps the first result, success or failure, in one process-wide
 * `DataSourceCell`. Every entry point goes through `get_or_load`, so the first path given wins.
 */
#include "ombrelix/data/config/data_source_config.hpp"

#include <cstdlib>

#include "ombrelix/record/utf8.hpp"
#include "ombrelix/util/file_read.hpp"
#include "ombrelix/util/os_error.hpp"

namespace ombrelix::data {

Result<DataSource, Error> read_data_source_config(const std::string& path) {
    auto read = util::read_whole_file(path);
    // An unreadable file reports only the operating-system message for its error code.
    if (!read) return err(Error(util::os_error_text(read.error().code)));
    const std::string& text = *read;
    if (!record::valid_utf8(text)) return err(Error("stream did not contain valid UTF-8"));
    return parse_data_source_toml(text);
}

Error config_env_missing_error() { return Error("DALVORIN_CONFIG environment variable not set"); }

Result<SharedDataSource, Error> DataSourceCell::get_or_load(const std::string& path) {
    // `call_once` makes concurrent first callers wait for the single load; the path is recorded
    // even when the load fails.
    std::call_once(once_, [&] {
        path_ = path;
        auto read = read_data_source_config(path);
        if (read.ok())
            loaded_.emplace(std::make_shared<const DataSource>(std::move(read).value()));
        else
            loaded_.emplace(err(std::move(read).error()));
    });
    if (loaded_->ok()) return loaded_->value();
    // The stored error itself is never handed out, only a new `Error` carrying its message.
    return err(Error(loaded_->error().message()));
}

namespace {

DataSourceCell& process_cell() {
    static DataSourceCell cell;
    return cell;
}

}  // namespace

Result<SharedDataSource, Error> data_source_config(const std::string& path) { return process_cell().get_or_load(path); }

std::optional<std::string> data_source_config_path() { return process_cell().loaded_path(); }

Result<SharedDataSource, Error> load_data_source_config() {
    const char* path = std::getenv("DALVORIN_CONFIG");
    // A set but non-UTF-8 variable reports the same error as an unset one.
    if (path == nullptr || !record::valid_utf8(path)) return err(config_env_missing_error());
    return data_source_config(path);
}

}  // namespace ombrelix::data
