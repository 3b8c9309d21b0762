#include "ombrelix/core/blocking_wait.hpp"

#include <atomic>

namespace ombrelix::core {
namespace {

std::atomic<BlockingWaitHook> g_wait_hook{nullptr};
std::atomic<InterruptCheck> g_interrupt_check{nullptr};

}  // namespace

void set_blocking_wait_hook(BlockingWaitHook hook) { g_wait_hook.store(hook); }

void set_interrupt_check(InterruptCheck check) { g_interrupt_check.store(check); }

void run_blocking_wait(void* context, void (*wait)(void*)) {
    if (auto hook = g_wait_hook.load()) {
        hook(context, wait);
    } else {
        wait(context);
    }
}

bool wait_interrupted() {
    auto check = g_interrupt_check.load();
    return check != nullptr && check();
}

}  // namespace ombrelix::core
