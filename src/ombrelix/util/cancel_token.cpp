/*
 * Keeps callbacks in an id-keyed map under one mutex; on_cancel adds one and returns a
 * Registration that removes it by id when dropped or overwritten. cancel runs the callbacks under
 * that same mutex, so a removal blocks until a running callback returns. For the same reason, a
 * callback that registers or removes would deadlock.
 */
#include "ombrelix/util/cancel_token.hpp"

#include <utility>

namespace ombrelix::util {

CancelToken::Registration::Registration(Registration&& other) noexcept
    : token_(std::exchange(other.token_, nullptr)), id_(other.id_) {}

CancelToken::Registration& CancelToken::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        // The registration being replaced is removed first.
        if (token_ != nullptr) token_->remove(id_);
        token_ = std::exchange(other.token_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

CancelToken::Registration::~Registration() {
    if (token_ != nullptr) token_->remove(id_);
}

void CancelToken::cancel() {
    // Callbacks run under the lock, so that a registration being dropped waits for its callback to end.
    std::lock_guard lock(mutex_);
    if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
    for (auto& [id, stop] : callbacks_) stop();
}

CancelToken::Registration CancelToken::on_cancel(std::function<void()> stop) {
    std::lock_guard lock(mutex_);
    if (cancelled_.load(std::memory_order_acquire)) {
        stop();
        // This registration is empty: it refers to no token, so dropping it does nothing.
        return {};
    }
    // Ids only grow, so an id is never reused for another callback.
    const std::uint64_t id = next_id_++;
    callbacks_.emplace(id, std::move(stop));
    return {this, id};
}

void CancelToken::remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    callbacks_.erase(id);
}

}  // namespace ombrelix::util
