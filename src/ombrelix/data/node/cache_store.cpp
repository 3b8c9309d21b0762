/*
 * Maps cache keys to JSON files under the cache directory, and reads, writes and logs through them
 * with settings fixed at construction. A read treats a missing directory, an unreadable file or
 * non-UTF-8 text as a miss. A write replaces the file whole, but only when the action allows
 * writing. cache_file_path turns a key's '/'-separated segments into folders, and split_cache_file
 * breaks a file's text into its first line, marker and body.
 */
#include "ombrelix/data/node/cache_store.hpp"

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include <fmt/format.h>

#include "ombrelix/data/cache/cache_settings.hpp"
#include "ombrelix/data/cache/call_log.hpp"
#include "ombrelix/data/node/canonical_json.hpp"
#include "ombrelix/record/utf8.hpp"
#include "ombrelix/util/env_var.hpp"
#include "ombrelix/util/file_read.hpp"
#include "ombrelix/util/file_write.hpp"
#include "ombrelix/util/os_error.hpp"
#include "ombrelix/util/path_text.hpp"

namespace ombrelix::data::node {

FileCacheStore FileCacheStore::create(std::optional<std::string> cache_dir, CacheAction action) {
    std::optional<std::string> log_file = read_log_file_setting();
    auto correlation = util::env_var("DALVORIN_CORRELATION_ID");
    std::string correlation_id =
        correlation && !correlation->empty() ? std::move(correlation).value() : std::to_string(::getpid());
    return FileCacheStore(std::move(correlation_id), std::move(cache_dir), std::move(log_file), action);
}

FileCacheStore::FileCacheStore(std::string correlation_id, std::optional<std::string> cache_dir,
                               std::optional<std::string> log_file, CacheAction action)
    : correlation_id_(std::move(correlation_id)),
      cache_dir_(std::move(cache_dir)),
      log_file_(std::move(log_file)),
      action_(action) {}

std::optional<std::string> FileCacheStore::read(std::string_view key) const {
    if (!cache_dir_) return std::nullopt;
    auto text = util::read_whole_file(cache_file_path(*cache_dir_, key));
    // A file that is not UTF-8 counts the same as a missing one, so callers see a miss rather than
    // an error.
    if (!text || !record::valid_utf8(*text)) return std::nullopt;
    return std::move(text).value();
}

Result<void, Error> FileCacheStore::write(std::string_view key, std::string_view text) const {
    // Read-only actions and a missing directory return success without touching the disk, so
    // callers need not check the action themselves.
    if (!cache_dir_ || action_ == CacheAction::Read || action_ == CacheAction::TryRead ||
        action_ == CacheAction::Verify)
        return {};
    const std::string path = cache_file_path(*cache_dir_, key);
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A path with no folder part has an empty parent, and then directory creation is skipped.
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return err(Error("creating cache dir: " + parent.string(), {util::os_error_text(ec.value())}));
    }
    // Written under a temporary name and then renamed over the old file: a reader never sees half a file.
    auto written = util::replace_file(path, {text});
    if (!written) {
        const auto& failure = written.error();
        // Only the Create step reads as "creating"; any other failed step reads as "writing".
        const char* step = failure.step == util::FileWriteError::Step::Create ? "creating" : "writing";
        return err(Error(fmt::format("{} cache file: {}", step, path), {util::os_error_text(failure.code)}));
    }
    return {};
}

void FileCacheStore::log_rpc(std::string_view method, const record::Value& params, const CallOutcome& outcome) const {
    if (!log_file_) return;
    const std::string line =
        fmt::format("[{}] {}: RPC {}({}) -> {}\n", correlation_id_, log_time_text(CallStart::now().utc), method,
                    canonical_json(params), outcome.text());
    (void)append_to_log_file(*log_file_, line);  // a lost line never affects the request
}

std::string cache_file_path(const std::string& cache_dir, std::string_view key) {
    std::string path = cache_dir;
    // Looping while start <= key.size() visits the last segment, even an empty one after a
    // trailing slash.
    for (std::size_t start = 0; start <= key.size();) {
        const std::size_t slash = std::min(key.find('/', start), key.size());
        // A slash is added only when the path lacks one, so empty segments collapse: "/c" with key
        // "rpc//H" gives "/c/rpc/H" before the extension is added.
        if (!path.empty() && path.back() != '/') path += '/';
        path += key.substr(start, slash - start);
        start = slash + 1;
    }
    return util::with_extension(path, "json");
}

std::optional<std::string> cache_file_display_path(std::string_view key, const std::optional<std::string>& cache_dir) {
    if (!cache_dir) return std::nullopt;
    return record::lossy_utf8(cache_file_path(*cache_dir, key));
}

std::optional<TransportCacheFile> split_cache_file(std::string_view text) {
    const std::size_t first_end = text.find('\n');
    // The first line must be followed by at least one more byte, or there can be no marker line.
    if (first_end == std::string_view::npos || first_end + 1 >= text.size()) return std::nullopt;
    const std::string_view first_line = text.substr(0, first_end);
    if (!record::valid_utf8(first_line)) return std::nullopt;
    const std::size_t marker_end = text.find('\n', first_end + 1);
    if (marker_end == std::string_view::npos) return std::nullopt;
    const std::string_view marker = text.substr(first_end + 1, marker_end - first_end - 1);
    if (marker != "__DATA(JSON)__") return std::nullopt;
    // The three views point into text, which must outlive the result; the body may be empty.
    return TransportCacheFile{first_line, marker, text.substr(marker_end + 1)};
}

std::shared_ptr<const CacheStore> transport_cache_store_from_env() {
    auto dir = util::env_var("DALVORIN_CACHE_DIR");
    std::optional<std::string> cache_dir;
    // An empty DALVORIN_CACHE_DIR counts as unset, which gives a store that never reads files and
    // whose writes do nothing.
    if (dir && !dir->empty()) cache_dir = std::move(dir).value();
    const CacheAction action = read_cache_action_setting();
    return std::make_shared<const FileCacheStore>(FileCacheStore::create(std::move(cache_dir), action));
}

}  // namespace ombrelix::data::node
