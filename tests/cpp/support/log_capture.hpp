/*
 * Installs one LogCapture as the process-wide log output on the first call to instance() and keeps
 * that object for the rest of the process. write() stores each event's level, target and message
 * under a mutex, so events from any thread land in one list, and take() drains that list.
 */
#pragma once
// A capture of every log event of the test process, from its first use on (the process-wide output can
// be installed once per process).
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/util/log.hpp"

namespace ombrelix::test_support {

class LogCapture final : public log::Output {
public:
    struct Line {
        log::Level level;
        std::string target;
        std::string message;
        friend bool operator==(const Line&, const Line&) = default;
    };

    // The lambda runs only on the first call. The raw pointer is kept after ownership moves to
    // set_global_default, and a failed install shows as a failed expectation in whichever test
    // first calls instance().
    static LogCapture& instance() {
        static LogCapture* capture = [] {
            auto owned = std::make_unique<LogCapture>();
            LogCapture* raw = owned.get();
            EXPECT_TRUE(log::set_global_default(std::move(owned)).ok());
            return raw;
        }();
        return *capture;
    }

    // Every level and target is accepted, with Trace as the ceiling, so no event is filtered out
    // before write.
    bool enabled(log::Level, std::string_view) const override { return true; }
    std::optional<log::Level> max_level() const override { return log::Level::Trace; }
    void write(const log::Event& event, std::string_view) override {
        std::lock_guard lock(mutex_);
        lines_.push_back({event.level, std::string(event.target), std::string(event.message)});
    }

    // Returns everything stored since the previous take and empties the list, so a test that takes
    // first starts clean.
    std::vector<Line> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Line> lines_;
};

// Lets GoogleTest print a Line in failure messages as level, target and message.
inline void PrintTo(const LogCapture::Line& line, std::ostream* os) {
    *os << log::level_name(line.level) << " " << line.target << ": " << line.message;
}

}  // namespace ombrelix::test_support
