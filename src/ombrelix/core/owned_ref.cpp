#include "ombrelix/core/owned_ref.hpp"

#include <cstdio>

namespace ombrelix::core {
std::shared_ptr<void> PoisonableCell::lock_shared() {
    if (!lock_.try_lock_shared()) {
        run_blocking_wait(&lock_, [](void* m) { static_cast<std::shared_mutex*>(m)->lock_shared(); });
    }
    if (poisoned()) {
        unlock_shared();
        panic(kPoisonedText);
    }
    return value_;
}

std::shared_ptr<void> PoisonableCell::lock_exclusive() {
    if (!lock_.try_lock()) {
        run_blocking_wait(&lock_, [](void* m) { static_cast<std::shared_mutex*>(m)->lock(); });
    }
    if (poisoned()) {
        unlock_exclusive();
        panic(kPoisonedText);
    }
    return value_;
}

// The fences here and in poison() make sure that of an access ending and the guard ending at the same time,
// at least one sees the other, so the value is never kept beyond the last access.
void PoisonableCell::unlock_shared() {
    lock_.unlock_shared();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (poisoned()) release_if_poisoned();
}

void PoisonableCell::unlock_exclusive() {
    lock_.unlock();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (poisoned()) release_if_poisoned();
}

void PoisonableCell::release_if_poisoned() {
    if (!lock_.try_lock()) return;  // another access runs; the last one to end lets go
    std::shared_ptr<void> released = std::move(value_);
    lock_.unlock();
}  // `released` goes here, outside the lock: the value's destructor may take time

bool PoisonableCell::poison() {
    // The flag is set before trying the lock, so that an access ending meanwhile sees it and lets go itself.
    poisoned_.store(true, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!lock_.try_lock()) return false;
    std::shared_ptr<void> released = std::move(value_);
    lock_.unlock();
    return true;
}

LendingGuard::~LendingGuard() {
    // Moved from; or no handle left (Python let go of every view), so nothing can reach the cell any more,
    // which goes with the guard: the common end of a call, spared the lock.
    if (!cell_ || cell_.use_count() == 1) return;
    // The call structure ends a guard only after Python returned, so an access still running is a broken
    // invariant. A destructor cannot fail and must not wait: it is reported, the cell is poisoned all the
    // same, and the running access keeps the value alive until it ends.
    if (!cell_->poison()) std::fprintf(stderr, "%s\n", kGuardInUseText);
}

}  // namespace ombrelix::core
