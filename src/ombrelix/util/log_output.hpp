#pragma once
// The formatted log output: one line per event on file descriptor 1 (the process's own standard output,
// not Python's replaceable sys.stdout), coloured unless asked not to be.
#include <mutex>

#include "ombrelix/util/log.hpp"
#include "ombrelix/util/log_filter.hpp"

namespace ombrelix::log {

class FormattedOutput : public Output {
public:
    FormattedOutput(LogFilter filter, bool colour, int fd = 1) : filter_(std::move(filter)), colour_(colour), fd_(fd) {}

    bool enabled(Level level, std::string_view target) const override { return filter_.enabled(level, target); }
    std::optional<Level> max_level() const override { return filter_.max_level(); }
    void write(const Event& event, std::string_view span_path) override;

    // The line written for `event` at the given UTC time (without the final line feed).
    std::string format(const Event& event, std::string_view span_path, std::string_view timestamp) const;

private:
    LogFilter filter_;
    bool colour_;
    int fd_;
    std::mutex write_lock_;
};

}  // namespace ombrelix::log
