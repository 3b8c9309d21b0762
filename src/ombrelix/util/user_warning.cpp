#include "ombrelix/util/user_warning.hpp"

#include <atomic>
#include <mutex>
#include <utility>

#include "ombrelix/util/log.hpp"

namespace ombrelix::util {
namespace {

// Beyond this many unread warnings the oldest are kept and later ones only logged: a process that never
// returns to Python (or never reads them) must not grow without bound.
constexpr std::size_t kMaxKept = 256;

struct Queue {
    std::mutex mutex;
    std::vector<std::string> kept;
    std::atomic<bool> open{false};
    std::atomic<bool> waiting{false};
};

Queue& queue() {
    static Queue q;
    return q;
}

}  // namespace

void warn_user(std::string_view target, std::string text) {
    OMBRELIX_WARN(target, "{}", text);
    Queue& q = queue();
    if (!q.open.load(std::memory_order_relaxed)) return;
    const std::lock_guard lock(q.mutex);
    if (q.kept.size() >= kMaxKept) return;
    q.kept.push_back(std::move(text));
    q.waiting.store(true, std::memory_order_relaxed);
}

void open_user_warning_queue() { queue().open.store(true, std::memory_order_relaxed); }

bool user_warnings_waiting() noexcept { return queue().waiting.load(std::memory_order_relaxed); }

std::vector<std::string> take_user_warnings() {
    Queue& q = queue();
    const std::lock_guard lock(q.mutex);
    q.waiting.store(false, std::memory_order_relaxed);
    return std::exchange(q.kept, {});
}

}  // namespace ombrelix::util
