#pragma once
// Owned reference guards: the engine lends a value to Python for the length of one call. The engine keeps
// the guard (OwnedRef / OwnedRefMut); Python objects keep handles. Once the guard ends, the shared cell is
// poisoned and every access through a handle fails instead of reaching a value the engine took back.
//
// The lent value is held in shared ownership, so the guard's end never waits for a running access and never
// leaves it reading freed memory: an access keeps the value alive until it ends. Lend a member of a larger
// object with the aliasing constructor of std::shared_ptr (`std::shared_ptr<M>(owner, &owner->member)`).
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <utility>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/core/blocking_wait.hpp"

namespace ombrelix::core {

inline constexpr const char* kPoisonedText =
    "Poisonable pointer is poisoned, reference has been accessed after lifetime end";
inline constexpr const char* kGuardInUseText = "Guard dropped while reference was in use";

class PoisonableCell {
public:
    explicit PoisonableCell(std::shared_ptr<void> value) : value_(std::move(value)) {}

    // Each returns the value, which stays alive as long as the returned owner does. They wait (through the
    // hook) for the lock and panic once the cell is poisoned.
    std::shared_ptr<void> lock_shared();
    std::shared_ptr<void> lock_exclusive();
    void unlock_shared();
    void unlock_exclusive();
    // Called by the guard's end, never waits: poisons the cell and, when no access is running, lets go of
    // the value at once. False when an access was still running: the cell lets go of the value when the
    // last running access ends.
    bool poison();
    bool poisoned() const { return poisoned_.load(std::memory_order_acquire); }

private:
    // Once poisoned: drops the cell's share of the value unless an access still runs.
    void release_if_poisoned();

    std::shared_mutex lock_;
    std::shared_ptr<void> value_;  // read and reset only under the lock
    std::atomic<bool> poisoned_{false};
};

template <class T>
class ReadAccess {
public:
    ReadAccess(std::shared_ptr<PoisonableCell> cell, std::shared_ptr<const T> value)
        : cell_(std::move(cell)), value_(std::move(value)) {}
    ReadAccess(ReadAccess&&) = default;
    ~ReadAccess() {
        if (cell_) cell_->unlock_shared();
    }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }

private:
    std::shared_ptr<PoisonableCell> cell_;
    std::shared_ptr<const T> value_;
};

template <class T>
class WriteAccess {
public:
    WriteAccess(std::shared_ptr<PoisonableCell> cell, std::shared_ptr<T> value)
        : cell_(std::move(cell)), value_(std::move(value)) {}
    WriteAccess(WriteAccess&&) = default;
    ~WriteAccess() {
        if (cell_) cell_->unlock_exclusive();
    }
    T& operator*() const { return *value_; }
    T* operator->() const { return value_.get(); }

private:
    std::shared_ptr<PoisonableCell> cell_;
    std::shared_ptr<T> value_;
};

// Where a handle on a part of a lent value finds that part in the whole.
using PartOf = const void* (*)(const void* whole);

// A handle that may read the lent value while the guard lives.
template <class T>
class RefHandle {
public:
    explicit RefHandle(std::shared_ptr<PoisonableCell> cell, PartOf part = nullptr)
        : cell_(std::move(cell)), part_(part) {}
    ReadAccess<T> borrow() const {
        std::shared_ptr<void> whole = cell_->lock_shared();
        const void* target = part_ ? part_(whole.get()) : whole.get();
        return ReadAccess<T>(cell_, std::shared_ptr<const T>(std::move(whole), static_cast<const T*>(target)));
    }
    RefHandle clone_handle() const { return RefHandle(cell_, part_); }
    bool poisoned() const { return cell_->poisoned(); }

    // A handle on the part `Part` gives of the lent value (`const U& Part(const T&)`), over the same lending:
    // its lock and its end. Parts are taken of a whole value's handle only.
    template <auto Part>
    auto part() const {
        using U = std::remove_cvref_t<decltype(Part(std::declval<const T&>()))>;
        OMBRELIX_CHECK(part_ == nullptr, "a part of a part of a lent value");
        return RefHandle<U>(cell_,
                            [](const void* whole) -> const void* { return &Part(*static_cast<const T*>(whole)); });
    }

protected:
    std::shared_ptr<PoisonableCell> cell_;
    PartOf part_;
};

// A handle that may also change the lent value while the guard lives.
template <class T>
class MutRefHandle : public RefHandle<T> {
public:
    using RefHandle<T>::RefHandle;
    WriteAccess<T> borrow_mut() const {
        return WriteAccess<T>(this->cell_, std::static_pointer_cast<T>(this->cell_->lock_exclusive()));
    }
    MutRefHandle clone_handle() const { return MutRefHandle(this->cell_); }
    RefHandle<T> as_ref() const { return RefHandle<T>(this->cell_); }
};

// The end of one lending, whatever the lent type: OwnedRef and OwnedRefMut are ones, and a caller that keeps
// guards of several types keeps them as this, moved in (a moved-from guard ends nothing).
class LendingGuard {
public:
    LendingGuard(LendingGuard&&) noexcept = default;
    LendingGuard(const LendingGuard&) = delete;
    LendingGuard& operator=(const LendingGuard&) = delete;
    LendingGuard& operator=(LendingGuard&&) = delete;
    ~LendingGuard();

protected:
    explicit LendingGuard(std::shared_ptr<void> value) : cell_(std::make_shared<PoisonableCell>(std::move(value))) {}

    std::shared_ptr<PoisonableCell> cell_;
};

// The engine's shared borrow of `value`, lent for reading.
template <class T>
class OwnedRef : public LendingGuard {
public:
    explicit OwnedRef(std::shared_ptr<const T> value) : LendingGuard(std::const_pointer_cast<T>(std::move(value))) {}
    RefHandle<T> handle() const { return RefHandle<T>(cell_); }
};

// The engine's exclusive borrow of `value`, lent for reading and writing.
template <class T>
class OwnedRefMut : public LendingGuard {
public:
    explicit OwnedRefMut(std::shared_ptr<T> value) : LendingGuard(std::move(value)) {}
    MutRefHandle<T> handle() const { return MutRefHandle<T>(cell_); }
};

}  // namespace ombrelix::core
