/*
 * Builds and appends call-log lines. log_will_call and log_call_result do nothing when no log file
 * is set. Otherwise each one resolves the correlation id for that line, formats the line and
 * appends it through append_or_report, which turns a failed append into an ERROR event and nothing
 * more. A CallStart taken before the fetch supplies both the time a line shows and its measured
 * duration.
 */
#include "ombrelix/data/cache/call_log.hpp"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "ombrelix/util/log.hpp"
#include "ombrelix/util/os_error.hpp"

namespace ombrelix::data {
namespace {

// Callers check settings.log_file first, so dereferencing it here relies on that precondition.
void append_or_report(const CacheSettings& settings, std::string_view call, std::string_view line) {
    auto appended = append_to_log_file(*settings.log_file, line);
    if (!appended)
        OMBRELIX_ERROR("dalvorin_cache", "Error logging call for {} in '{}': {}", call, *settings.log_file,
                       util::os_error_text(appended.error()));
}

}  // namespace

CallStart CallStart::now() { return {record::utc_now(), std::chrono::steady_clock::now()}; }

std::int64_t CallStart::elapsed_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - steady).count();
}

std::string log_time_text(const record::UtcDateTime& time) {
    const record::CivilTime c = record::civil_from_utc(time);
    // Nanoseconds are clamped before the division, so the fraction never exceeds 999: 250,400,000
    // ns shows as .250.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", c.year, c.month, c.day, c.hour, c.minute, c.second,
                       std::min<std::uint32_t>(c.nanos, 999'999'999) / 1'000'000);
}

std::string will_call_log_line(std::string_view correlation_id, const record::UtcDateTime& start,
                               std::string_view call) {
    return fmt::format("[{}] {}: WILL CALL {}\n", correlation_id, log_time_text(start), call);
}

std::string call_log_line(std::string_view correlation_id, const record::UtcDateTime& start, const CallRecord& r) {
    // The error text is wrapped first and its line feeds turned into blanks after, so a multi-line
    // error cannot split one call into several lines.
    std::string outcome = r.error_text ? "Failure(" + *r.error_text + ")" : std::string("Success");
    std::replace(outcome.begin(), outcome.end(), '\n', ' ');
    std::string line = fmt::format("[{}] {}: CALL {} -> {} in {}_ms", correlation_id, log_time_text(start), r.call,
                                   outcome, r.elapsed_ms);
    // The bracketed status part appears only when the call has a cache path.
    if (r.cache_path) line += fmt::format(" [{} {}]", r.status.text(), *r.cache_path);
    line += '\n';
    return line;
}

std::string current_correlation_id(const CacheSettings& settings) {
    // Read fresh for every line, so changing the variable while the program runs affects later
    // lines.
    if (auto fresh = read_correlation_id_setting()) return *std::move(fresh);
    if (settings.correlation_id) return *settings.correlation_id;
    // Last resort when the variable is unset or unreadable now and was unset or unreadable at
    // start-up.
    return std::to_string(::getpid());
}

void log_will_call(const CacheSettings& settings, const CallStart& start, std::string_view call) {
    if (!settings.log_file) return;
    append_or_report(settings, call, will_call_log_line(current_correlation_id(settings), start.utc, call));
}

void log_call_result(const CacheSettings& settings, const CallStart& start, CacheStatus status, std::string_view call,
                     const std::optional<std::string>& cache_path, const std::optional<std::string>& error_text) {
    if (!settings.log_file) return;
    const std::string correlation_id = current_correlation_id(settings);
    // The duration is taken here, after the call has finished. The record refers to error_text and
    // cache_path, so it must not outlive this call.
    const CallRecord record{call, error_text, start.elapsed_ms(), status, cache_path};
    append_or_report(settings, call, call_log_line(correlation_id, start.utc, record));
}

Result<void, int> append_to_log_file(const std::string& path, std::string_view line) {
    // O_APPEND makes each write land at the current end of the file; O_CLOEXEC keeps the
    // descriptor out of child processes; 0666 is reduced by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return err(errno);
    int failure = 0;
    while (!line.empty()) {
        const ssize_t n = ::write(fd, line.data(), line.size());
        // A write interrupted by a signal is retried without losing the remaining bytes.
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write is reported as EIO rather than retried, which would loop forever.
        if (n <= 0) {
            failure = n < 0 ? errno : EIO;
            break;
        }
        line.remove_prefix(static_cast<std::size_t>(n));
    }
    // A close error counts only when no write failed earlier and it is not EINTR.
    if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
    if (failure != 0) return err(failure);
    return {};
}

}  // namespace ombrelix::data
