#pragma once
// Shared pieces of the call-cache tests: a fresh folder per test, the DALVORIN_ variables cleared and
// restored, the captured log events, file helpers and sample results.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/record/date_time.hpp"
#include "support/log_capture.hpp"

namespace ombrelix::data::test {

using test_support::LogCapture;

inline constexpr const char* kCacheVariables[] = {"DALVORIN_LOG",          "DALVORIN_LOG_OPTIONS",
                                                  "DALVORIN_CACHE_DIR",    "DALVORIN_CACHE_FORMAT",
                                                  "DALVORIN_CACHE_ACTION", "DALVORIN_CORRELATION_ID"};

// Sets, changes or removes environment variables for one test and puts the old values back.
class EnvGuard {
public:
    EnvGuard() {
        for (const char* name : kCacheVariables) unset(name);
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void set(const std::string& name, const std::string& value) {
        save(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name) {
        save(name);
        ::unsetenv(name.c_str());
    }

private:
    void save(const std::string& name) {
        if (saved_.count(name)) return;
        const char* value = std::getenv(name.c_str());
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void write_file(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A test with its own empty folder, no DALVORIN_ variable set and no log events left over.
class CacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (base_folder() / "ombrelix-cache-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        LogCapture::instance().take();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    virtual std::filesystem::path base_folder() const { return std::filesystem::temp_directory_path(); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<LogCapture::Line> events() { return LogCapture::instance().take(); }
    // The messages of the captured events of one level.
    std::vector<std::string> messages(log::Level level) {
        std::vector<std::string> out;
        for (const auto& line : events())
            if (line.level == level) out.push_back(line.message);
        return out;
    }
    // The names in the folder, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The lines of the folder's call log, "calls.log".
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        std::istringstream in(read_file(path("calls.log")));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The first line of each cache file (its call text), the call log aside, sorted.
    std::vector<std::string> call_texts() const {
        std::vector<std::string> out;
        for (const auto& name : files()) {
            if (name == "calls.log") continue;
            const std::string file = read_file(path(name));
            out.push_back(file.substr(0, file.find('\n')));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::filesystem::path dir_;
    EnvGuard env_;
};

inline record::UtcDateTime utc(std::string_view text) { return record::parse_rfc3339(text).value(); }

inline BlockInfoList blocks(std::uint64_t first, std::size_t count) {
    BlockInfoList out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({first + i, record::UtcDateTime{1'704'067'200 + static_cast<std::int64_t>(12 * i), 0}});
    return out;
}

}  // namespace ombrelix::data::test
