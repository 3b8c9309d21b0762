#pragma once
// The records of one checkpoint (one transaction), in recording order. Undoing reverts every record on the
// target, newest first; committing destroys the records without undoing them. Either leaves the log empty
// with its storage kept, so that one log serves checkpoint after checkpoint: recording allocates only when
// the buffer grows (a log dropped after one checkpoint is the same as a commit).
//
// A log is fed from one thread at a time and takes no lock: the state it records is borrowed exclusively
// while a transaction runs, and recording through a Python protocol's lent state is serialized by the
// lending cell's lock.
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "ombrelix/core/change_arena.hpp"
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
    ChangeLog(ChangeLog&&) noexcept = default;
    ChangeLog& operator=(ChangeLog&& other) noexcept {
        commit();  // this log's boxes go before its arena does
        arena_ = std::move(other.arena_);
        records_ = std::move(other.records_);
        return *this;
    }

    void record(C&& change) { records_.push_back(std::move(change)); }
    void record(const C& change) { records_.push_back(change); }
    // A recorder appending to this log; valid while the log lives.
    ChangeRecorder<C> recorder() { return ChangeRecorder<C>::appending_to(records_); }
    // Where the boxed records of this log are placed (BoxedChange::box_in); freed by commit and undo_all.
    ChangeArena& arena() noexcept { return arena_; }

    bool empty() const noexcept { return records_.empty(); }
    std::size_t size() const noexcept { return records_.size(); }
    // The records, oldest first.
    const std::vector<C>& records() const noexcept { return records_; }

    // Destroys the records without undoing them.
    void commit() noexcept {
        records_.clear();
        arena_.reset();
    }

    // Reverts every record on `target`, newest first, destroying each once applied. The log is then empty,
    // also when a revert fails (an internal fault): the records left are dropped.
    template <class T>
    void undo_all(T& target) {
        static_assert(std::is_same_v<ChangeOf<T>, C>, "the log holds changes of another type");
        struct CommitOnExit {
            ChangeLog& log;
            ~CommitOnExit() { log.commit(); }
        } rest{*this};
        while (!records_.empty()) {
            C change = std::move(records_.back());
            records_.pop_back();
            revert_change(target, std::move(change));
        }
    }

private:
    ChangeArena arena_;  // declared first: boxes in it are destroyed with the records, before it
    std::vector<C> records_;
};

}  // namespace ombrelix::core
