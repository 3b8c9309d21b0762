#include "ombrelix/util/log.hpp"

#include <atomic>
#include <string>
#include <vector>

namespace ombrelix::log {
namespace {

// The installed output is never removed, so a plain pointer read is safe once set.
std::atomic<Output*> g_output{nullptr};
// Most verbose level any target may see; 0 while nothing is installed, so the common check is one load.
std::atomic<std::uint8_t> g_max_level{0};

thread_local std::vector<std::string> t_spans;

}  // namespace

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error: return "error";
        case Level::Warn: return "warn";
        case Level::Info: return "info";
        case Level::Debug: return "debug";
        case Level::Trace: return "trace";
    }
    return "off";
}

Result<void, SetGlobalDefaultError> set_global_default(std::unique_ptr<Output> output) {
    Output* expected = nullptr;
    if (!g_output.compare_exchange_strong(expected, output.get())) return err(SetGlobalDefaultError{});
    auto max = output->max_level();
    g_max_level.store(max ? static_cast<std::uint8_t>(*max) : 0);
    output.release();  // lives until the process ends
    return {};
}

bool enabled(Level level, std::string_view target) {
    if (static_cast<std::uint8_t>(level) > g_max_level.load(std::memory_order_relaxed)) return false;
    Output* out = g_output.load(std::memory_order_acquire);
    return out != nullptr && out->enabled(level, target);
}

void emit(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields) {
    if (!enabled(level, target)) return;
    std::string path;
    for (const auto& s : t_spans) {
        path += s;
        path += ':';
    }
    g_output.load(std::memory_order_acquire)->write(Event{level, target, message, fields}, path);
}

Span::Span(Level level, std::string_view target, std::string_view name) {
    if (!enabled(level, target)) return;
    t_spans.emplace_back(name);
    entered_ = true;
}

Span::~Span() {
    if (entered_) t_spans.pop_back();
}

}  // namespace ombrelix::log
