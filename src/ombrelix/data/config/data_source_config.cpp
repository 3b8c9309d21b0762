#include "ombrelix/data/config/data_source_config.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ombrelix/record/utf8.hpp"

namespace ombrelix::data {

namespace {

Error os_error(int code) { return Error(std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

Result<std::string, Error> read_whole_file(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return err(os_error(errno));
    std::string content;
    char buffer[8192];
    while (true) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        content.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(file.get())) return err(os_error(errno));
    return content;
}

}  // namespace

Result<DataSource, Error> read_data_source_config(const std::string& path) {
    const std::string text = OMBRELIX_TRY(read_whole_file(path));
    if (!record::valid_utf8(text)) return err(Error("stream did not contain valid UTF-8"));
    return parse_data_source_toml(text);
}

Error config_env_missing_error() { return Error("DALVORIN_CONFIG environment variable not set"); }

Result<SharedDataSource, Error> DataSourceCell::get_or_load(const std::string& path) {
    std::call_once(once_, [&] {
        auto read = read_data_source_config(path);
        if (read.ok())
            loaded_.emplace(std::make_shared<const DataSource>(std::move(read).value()));
        else
            loaded_.emplace(err(std::move(read).error()));
    });
    if (loaded_->ok()) return loaded_->value();
    return err(Error(loaded_->error().message()));
}

namespace {

DataSourceCell& process_cell() {
    static DataSourceCell cell;
    return cell;
}

}  // namespace

Result<SharedDataSource, Error> data_source_config(const std::string& path) { return process_cell().get_or_load(path); }

Result<SharedDataSource, Error> load_data_source_config() {
    const char* path = std::getenv("DALVORIN_CONFIG");
    if (path == nullptr || !record::valid_utf8(path)) return err(config_env_missing_error());
    return data_source_config(path);
}

}  // namespace ombrelix::data
