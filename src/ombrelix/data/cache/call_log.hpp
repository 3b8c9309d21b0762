#pragma once
// The call log: one line appended to the DALVORIN_LOG file per cached call (and a WILL CALL line before
// the fetch when `precall` is on):
//   [run-7] 2024-05-01T12:00:00.250Z: WILL CALL blocks_by_number(...)
//   [run-7] 2024-05-01T12:00:00.250Z: CALL blocks_by_number(...) -> Success in 3_ms [Read /cache/blocks_...]
// The bracket holds DALVORIN_CORRELATION_ID read afresh for each line, else the value read at start-up,
// else the process id. Each line is one open, one write in append mode and one close, so lines of threads
// and processes sharing the file never interleave. A line that cannot be written is lost with an ERROR
// event; the call's result never changes.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_settings.hpp"
#include "ombrelix/data/cache/cache_status.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

// When a cached call started: the UTC time shown in its lines, and a steady reading for its duration
// (setting the system clock back meanwhile does not make it negative).
struct CallStart {
    record::UtcDateTime utc;
    std::chrono::steady_clock::time_point steady;

    static CallStart now();
    std::int64_t elapsed_ms() const;
};

// What a CALL line says about one call.
struct CallRecord {
    std::string_view call;
    const std::optional<std::string>& error_text;  // none: success
    std::int64_t elapsed_ms = 0;
    CacheStatus status;
    const std::optional<std::string>& cache_path;  // none: no status part
};

// "2024-05-01T12:00:00.250Z": always three fraction digits.
std::string log_time_text(const record::UtcDateTime& time);
// The whole CALL line, line feed included.
std::string call_log_line(std::string_view correlation_id, const record::UtcDateTime& start, const CallRecord& record);
std::string will_call_log_line(std::string_view correlation_id, const record::UtcDateTime& start,
                               std::string_view call);

// The correlation id for the next line (DALVORIN_CORRELATION_ID, the settings' value, the process id).
std::string current_correlation_id(const CacheSettings& settings);

void log_will_call(const CacheSettings& settings, const CallStart& start, std::string_view call);
void log_call_result(const CacheSettings& settings, const CallStart& start, CacheStatus status, std::string_view call,
                     const std::optional<std::string>& cache_path, const std::optional<std::string>& error_text);

// Appends one line (creating the file when missing); the error is the operating system's code.
Result<void, int> append_to_log_file(const std::string& path, std::string_view line);

}  // namespace ombrelix::data
