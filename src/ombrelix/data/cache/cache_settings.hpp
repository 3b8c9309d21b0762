#pragma once
// The call cache's and call log's settings, read once per process from the DALVORIN_ environment
// variables. Unusable values fall back to the default with a warning that names the fallback; nothing
// here fails.
//
//   DALVORIN_LOG             call-log file (unset or empty: no log)
//   DALVORIN_LOG_OPTIONS     "precall": a WILL CALL line before each fetch
//   DALVORIN_CACHE_DIR       cache folder (unset: no caching; empty: the working folder)
//   DALVORIN_CACHE_FORMAT    "MessagePack" (default) or "JSON": the body of files written from now on
//   DALVORIN_CACHE_ACTION    Cache (default), Write, Read, TryRead, Verify
//   DALVORIN_CORRELATION_ID  shown in brackets on each log line (trimmed; re-read for every line)
#include <optional>
#include <string>

#include "ombrelix/data/cache/cache_action.hpp"
#include "ombrelix/data/cache/cache_format.hpp"

namespace ombrelix::data {

struct CacheSettings {
    std::optional<std::string> log_file;
    bool precall = false;
    std::optional<std::string> cache_dir;
    CacheFormat format = CacheFormat::MessagePack;
    CacheAction action = CacheAction::Cache;
    std::optional<std::string> correlation_id;

    // Reads the six variables in the order above; warnings come in that order.
    static CacheSettings from_env();
};

// The readers of the single variables. The first two are shared with the node's transport cache and
// warn under the target "cache_common::cache_store"; the others under "dalvorin_cache::settings".
std::optional<std::string> read_log_file_setting();
CacheAction read_cache_action_setting();
bool read_log_options_setting();
std::optional<std::string> read_cache_dir_setting();
CacheFormat read_cache_format_setting();
// The trimmed value (Unicode white space removed at both ends); the call log reads it for every line.
std::optional<std::string> read_correlation_id_setting();

}  // namespace ombrelix::data
