#pragma once
// The transport cache's store: one JSON file per node request under <cache dir>/rpc/, and one log line per
// request in the call log's file ("[id] 2024-05-01T12:00:00.250Z: RPC eth_call([...]) -> Success in 3_ms
// [Read <path>]"). Its settings are read from the environment each time a node client is built:
// DALVORIN_CACHE_DIR (unset, empty or not UTF-8: no cache), DALVORIN_CACHE_ACTION, DALVORIN_LOG and
// DALVORIN_CORRELATION_ID (unset or empty: the process id). Read, TryRead and Verify never write.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_action.hpp"
#include "ombrelix/data/cache/call_outcome.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::data::node {

class CacheStore {
public:
    virtual ~CacheStore() = default;
    // The whole text of the key's file; nothing when there is no cache, no file or no UTF-8 text.
    virtual std::optional<std::string> read(std::string_view key) const = 0;
    // Replaces the key's file whole (folders created as needed). Errors: "creating cache dir: <folder>",
    // "creating cache file: <path>", "writing cache file: <path>", with the system's error as the cause.
    virtual Result<void, Error> write(std::string_view key, std::string_view text) const = 0;
    virtual CacheAction action() const = 0;
    virtual const std::optional<std::string>& cache_dir() const = 0;
    // Appends the request's line to the log; failures are dropped.
    virtual void log_rpc(std::string_view method, const record::Value& params, const CallOutcome& outcome) const = 0;
};

class FileCacheStore final : public CacheStore {
public:
    // Reads DALVORIN_LOG and DALVORIN_CORRELATION_ID.
    static FileCacheStore create(std::optional<std::string> cache_dir, CacheAction action);
    FileCacheStore(std::string correlation_id, std::optional<std::string> cache_dir,
                   std::optional<std::string> log_file, CacheAction action);

    std::optional<std::string> read(std::string_view key) const override;
    Result<void, Error> write(std::string_view key, std::string_view text) const override;
    CacheAction action() const override { return action_; }
    const std::optional<std::string>& cache_dir() const override { return cache_dir_; }
    void log_rpc(std::string_view method, const record::Value& params, const CallOutcome& outcome) const override;

    const std::string& correlation_id() const { return correlation_id_; }
    const std::optional<std::string>& log_file() const { return log_file_; }

private:
    std::string correlation_id_;
    std::optional<std::string> cache_dir_;
    std::optional<std::string> log_file_;
    CacheAction action_;
};

// <cache dir>/<each segment of the key>, the last one with the extension "json": rpc/eth_call/H gives
// <cache dir>/rpc/eth_call/H.json.
std::string cache_file_path(const std::string& cache_dir, std::string_view key);
// The same as text (bytes that are not UTF-8 as U+FFFD), or nothing without a cache directory.
std::optional<std::string> cache_file_display_path(std::string_view key, const std::optional<std::string>& cache_dir);

// A transport-cache file: its first line, the marker "__DATA(JSON)__" and the body after it.
struct TransportCacheFile {
    std::string_view first_line;
    std::string_view marker;
    std::string_view body;
};
std::optional<TransportCacheFile> split_cache_file(std::string_view text);

// The store for a new node client, from the environment.
std::shared_ptr<const CacheStore> transport_cache_store_from_env();

}  // namespace ombrelix::data::node
