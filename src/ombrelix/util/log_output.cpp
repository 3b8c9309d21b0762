/*
 * Turns each log event into one text line and writes it to a file descriptor. `write` takes the
 * current UTC time and passes it to `format`, which builds the line in a fixed order: timestamp,
 * padded level, span path when there is one, "target:", message, then each field as name=value.
 * Every piece is wrapped in a terminal style sequence and a reset only when colour is on.
 * Formatting happens outside the lock, and only the write itself runs under `write_lock_`.
 */
#include "ombrelix/util/log_output.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace ombrelix::log {
namespace {

// Every name is five characters wide, so whatever follows the level starts in the same column on
// every line. The final return is reached only when the level matches none of the cases.
std::string_view upper_padded(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return " WARN";
        case Level::Info: return " INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
    }
    return "  OFF";
}

// An empty style still gets the reset appended after the text when colour is on.
std::string_view colour_of(Level level) {
    switch (level) {
        case Level::Error: return "\x1b[31m";
        case Level::Warn: return "\x1b[33m";
        case Level::Info: return "\x1b[32m";
        case Level::Debug: return "\x1b[34m";
        case Level::Trace: return "\x1b[35m";
    }
    return "";
}

constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kReset = "\x1b[0m";

std::string utc_now() {
    auto now = std::chrono::system_clock::now();
    // The seconds and the fraction both come from one microsecond count, so they always agree. For
    // example, micros 5123456 gives secs 5 and fraction 123456, printed as ":05.123456Z".
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(micros / 1000000);
    std::tm tm{};
    // gmtime_r fills the caller's own `tm`, so threads writing at the same time share no buffer.
    gmtime_r(&secs, &tm);
    // `tm_year` counts from 1900 and `tm_mon` from 0, hence the two offsets.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, micros % 1000000);
}

// ::write may take fewer bytes than asked, so the loop resumes after the part already written. An
// interrupted call is retried, but any other error, or a write of zero bytes, silently drops the
// rest of the line.
void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

// The time is an argument, so the same event and timestamp always give the same line.
std::string FormattedOutput::format(const Event& e, std::string_view span_path, std::string_view ts) const {
    auto styled = [&](std::string_view style, std::string_view text) {
        return colour_ ? fmt::format("{}{}{}", style, text, kReset) : std::string(text);
    };
    std::string line = styled(kDim, ts);
    line += ' ';
    line += styled(colour_of(e.level), upper_padded(e.level));
    line += ' ';
    // Without a span path the piece and its space are skipped, so no double space appears.
    if (!span_path.empty()) {
        line += styled(kBold, span_path);
        line += ' ';
    }
    line += styled(kDim, fmt::format("{}:", e.target));
    line += ' ';
    line += e.message;
    for (const auto& f : e.fields) {
        line += ' ';
        // Only the field name is styled; the value is copied as it is, without quoting or
        // escaping.
        line +=
            colour_ ? fmt::format("{}{}{}={}", kDim, f.name, kReset, f.value) : fmt::format("{}={}", f.name, f.value);
    }
    return line;
}

void FormattedOutput::write(const Event& event, std::string_view span_path) {
    // The time is read before the lock is taken, so two threads' lines can reach the output in a
    // different order from their timestamps.
    std::string line = format(event, span_path, utc_now());
    line += '\n';
    // The lock spans every partial write of the line, so another event's bytes cannot land in the
    // middle of it.
    std::lock_guard<std::mutex> guard(write_lock_);
    write_all(fd_, line);
}

}  // namespace ombrelix::log
