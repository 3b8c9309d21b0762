/*
 * Keeps the installed wait hook in an atomic global. Each wait loads it anew, so a hook set later
 * applies to later waits.
 */
#include "ombrelix/core/blocking_wait.hpp"

#include <atomic>

namespace ombrelix::core {
namespace {

std::atomic<BlockingWaitHook> g_wait_hook{nullptr};

}  // namespace

void set_blocking_wait_hook(BlockingWaitHook hook) { g_wait_hook.store(hook); }

void run_blocking_wait(void* context, void (*wait)(void*)) {
    if (auto hook = g_wait_hook.load()) {
        hook(context, wait);
    } else {
        wait(context);
    }
}

}  // namespace ombrelix::core
