#pragma once
// The records of one checkpoint (one transaction), in recording order. Opening a checkpoint is building an
// empty log and committing is dropping it: neither allocates nor touches the state. Undoing reverts every
// record on the target, newest first. The lock only lets recorders share the log; it is never contended.
#include <cstddef>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "ombrelix/core/change_recorder.hpp"
#include "ombrelix/core/revertible.hpp"

namespace ombrelix::core {

template <class C>
class ChangeLog {
public:
    using Change = C;

    ChangeLog() = default;
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    void record(C change) {
        std::lock_guard lock(mutex_);
        records_.push_back(std::move(change));
    }
    // A recorder appending to this log; valid while the log lives.
    ChangeRecorder<C> recorder() { return ChangeRecorder<C>::into(*this); }

    bool empty() const {
        std::lock_guard lock(mutex_);
        return records_.empty();
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return records_.size();
    }
    // The records, oldest first; for inspection while no recorder is in use.
    const std::vector<C>& records() const noexcept { return records_; }

    // Reverts every record on `target`, newest first, destroying each once applied; the log is then empty.
    template <class T>
    void undo_all(T& target) {
        static_assert(std::is_same_v<ChangeOf<T>, C>, "the log holds changes of another type");
        std::vector<C> records;
        {
            std::lock_guard lock(mutex_);
            records.swap(records_);
        }
        while (!records.empty()) {
            C change = std::move(records.back());
            records.pop_back();
            revert_change(target, std::move(change));
        }
    }

private:
    mutable std::mutex mutex_;
    std::vector<C> records_;
};

}  // namespace ombrelix::core
