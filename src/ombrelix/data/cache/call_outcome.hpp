#pragma once
// The outcome part of a log line of the node's transport cache:
//   "Success in 12_ms", "Success in 12_ms [Read /cache/x]", "Failure(text) in 12_ms",
//   "Failure(text) in 12_ms [Read /cache/x]", "Log in 12_ms".
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ombrelix/data/cache/cache_status.hpp"

namespace ombrelix::data {

struct CallOutcome {
    struct CachedFile {
        CacheStatus status;
        std::string path;
    };
    struct Success {
        std::uint64_t elapsed_ms = 0;
        std::optional<CachedFile> cached;
    };
    struct Failure {
        std::string error;
        std::uint64_t elapsed_ms = 0;
        std::optional<std::string> cache_path;  // shown with the status Read
    };
    struct Log {
        std::uint64_t elapsed_ms = 0;
    };

    std::variant<Success, Failure, Log> value;

    std::string text() const;
};

}  // namespace ombrelix::data
