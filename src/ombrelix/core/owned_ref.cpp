#include "ombrelix/core/owned_ref.hpp"

#include <cstdio>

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

void* PoisonableCell::lock_shared() {
    if (!lock_.try_lock_shared()) {
        run_blocking_wait(&lock_, [](void* m) { static_cast<std::shared_mutex*>(m)->lock_shared(); });
    }
    if (poisoned()) {
        lock_.unlock_shared();
        panic(kPoisonedText);
    }
    return value_;
}

void* PoisonableCell::lock_exclusive() {
    if (!lock_.try_lock()) {
        run_blocking_wait(&lock_, [](void* m) { static_cast<std::shared_mutex*>(m)->lock(); });
    }
    if (poisoned()) {
        lock_.unlock();
        panic(kPoisonedText);
    }
    return value_;
}

bool PoisonableCell::poison() {
    bool free = lock_.try_lock();
    poisoned_.store(true, std::memory_order_release);
    if (free) lock_.unlock();
    return free;
}

detail::GuardBase::~GuardBase() {
    // The call structure ends a guard only after Python returned, so an access still running is a broken
    // invariant; a destructor cannot fail, so it is reported and the cell is poisoned all the same.
    if (!cell_->poison()) std::fprintf(stderr, "%s\n", kGuardInUseText);
}

}  // namespace ombrelix::core
