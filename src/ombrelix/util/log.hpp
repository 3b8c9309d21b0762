#pragma once
// The logging facade: structured events (level, target, message, fields) that go nowhere until a
// process-wide output is installed (activate_log() from Python). Checking `enabled` is one atomic load,
// so disabled events cost nothing beyond it; format the message only after the check (use the macros).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "ombrelix/base/result.hpp"

namespace ombrelix::log {

enum class Level : std::uint8_t { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// "error", "warn", "info", "debug", "trace".
std::string_view level_name(Level level);

struct Field {
    std::string_view name;
    std::string value;
};

struct Event {
    Level level;
    std::string_view target;
    std::string_view message;
    std::initializer_list<Field> fields;
};

// Where events go once installed. Implementations must be thread-safe: worker threads log too.
class Output {
public:
    virtual ~Output() = default;
    // Whether an event of this level and target gets through the output's filter.
    virtual bool enabled(Level level, std::string_view target) const = 0;
    // The most verbose level let through for any target, or none.
    virtual std::optional<Level> max_level() const = 0;
    virtual void write(const Event& event, std::string_view span_path) = 0;
};

struct SetGlobalDefaultError {
    // The facility's own text for a second installation.
    std::string text() const { return "a global default trace dispatcher has already been set"; }
};

// Installs `output` as the process-wide default; exactly one call ever succeeds.
Result<void, SetGlobalDefaultError> set_global_default(std::unique_ptr<Output> output);

bool enabled(Level level, std::string_view target);
void emit(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields = {});

// A named scope (a method's span): while it lives, events of this thread show its name before their target.
class Span {
public:
    Span(Level level, std::string_view target, std::string_view name);
    ~Span();
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

private:
    bool entered_ = false;
};

}  // namespace ombrelix::log

#define OMBRELIX_LOG(level, target, ...)                                                                               \
    do {                                                                                                               \
        if (::ombrelix::log::enabled(level, target)) ::ombrelix::log::emit(level, target, ::fmt::format(__VA_ARGS__)); \
    } while (false)
#define OMBRELIX_ERROR(target, ...) OMBRELIX_LOG(::ombrelix::log::Level::Error, target, __VA_ARGS__)
#define OMBRELIX_WARN(target, ...) OMBRELIX_LOG(::ombrelix::log::Level::Warn, target, __VA_ARGS__)
#define OMBRELIX_INFO(target, ...) OMBRELIX_LOG(::ombrelix::log::Level::Info, target, __VA_ARGS__)
#define OMBRELIX_DEBUG(target, ...) OMBRELIX_LOG(::ombrelix::log::Level::Debug, target, __VA_ARGS__)
#define OMBRELIX_TRACE(target, ...) OMBRELIX_LOG(::ombrelix::log::Level::Trace, target, __VA_ARGS__)
