#pragma once
// Owned reference guards: the engine lends a value to Python for the length of one call. The engine keeps
// the guard (OwnedRef / OwnedRefMut); Python objects keep handles. Once the guard ends, the shared cell is
// poisoned and every access through a handle fails instead of touching a value that may be gone.
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "ombrelix/base/internal_fault.hpp"

namespace ombrelix::core {

inline constexpr const char* kPoisonedText =
    "Poisonable pointer is poisoned, reference has been accessed after lifetime end";
inline constexpr const char* kGuardInUseText = "Guard dropped while reference was in use";

// How a handle waits for a contended lock. The bindings install a hook that releases the Python interpreter
// lock around the wait, so that a thread never blocks forever while holding it.
using BlockingWaitHook = void (*)(void* context, void (*wait)(void* context));
void set_blocking_wait_hook(BlockingWaitHook hook);
void run_blocking_wait(void* context, void (*wait)(void* context));

class PoisonableCell {
public:
    explicit PoisonableCell(void* value) : value_(value) {}

    void* lock_shared();     // waits (through the hook) while a writer holds the lock; panics once poisoned
    void* lock_exclusive();  // waits while anyone holds the lock; panics once poisoned
    void unlock_shared() { lock_.unlock_shared(); }
    void unlock_exclusive() { lock_.unlock(); }
    // Called by the guard's end: poisons the cell. False when a handle's access was still in progress.
    bool poison();
    bool poisoned() const { return poisoned_.load(std::memory_order_acquire); }

private:
    std::shared_mutex lock_;
    void* value_;
    std::atomic<bool> poisoned_{false};
};

template <class T>
class ReadAccess {
public:
    ReadAccess(std::shared_ptr<PoisonableCell> cell, const T* value) : cell_(std::move(cell)), value_(value) {}
    ReadAccess(ReadAccess&&) = default;
    ~ReadAccess() {
        if (cell_) cell_->unlock_shared();
    }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_; }

private:
    std::shared_ptr<PoisonableCell> cell_;
    const T* value_;
};

template <class T>
class WriteAccess {
public:
    WriteAccess(std::shared_ptr<PoisonableCell> cell, T* value) : cell_(std::move(cell)), value_(value) {}
    WriteAccess(WriteAccess&&) = default;
    ~WriteAccess() {
        if (cell_) cell_->unlock_exclusive();
    }
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

private:
    std::shared_ptr<PoisonableCell> cell_;
    T* value_;
};

// A handle that may read the lent value while the guard lives.
template <class T>
class RefHandle {
public:
    explicit RefHandle(std::shared_ptr<PoisonableCell> cell) : cell_(std::move(cell)) {}
    ReadAccess<T> borrow() const {
        return ReadAccess<T>(cell_, static_cast<const T*>(cell_->lock_shared()));
    }
    RefHandle clone_handle() const { return RefHandle(cell_); }
    bool poisoned() const { return cell_->poisoned(); }

protected:
    std::shared_ptr<PoisonableCell> cell_;
};

// A handle that may also change the lent value while the guard lives.
template <class T>
class MutRefHandle : public RefHandle<T> {
public:
    using RefHandle<T>::RefHandle;
    WriteAccess<T> borrow_mut() const {
        return WriteAccess<T>(this->cell_, static_cast<T*>(this->cell_->lock_exclusive()));
    }
    MutRefHandle clone_handle() const { return MutRefHandle(this->cell_); }
    RefHandle<T> as_ref() const { return RefHandle<T>(this->cell_); }
};

namespace detail {
class GuardBase {
public:
    explicit GuardBase(void* value) : cell_(std::make_shared<PoisonableCell>(value)) {}
    GuardBase(const GuardBase&) = delete;
    GuardBase& operator=(const GuardBase&) = delete;
    ~GuardBase();

protected:
    std::shared_ptr<PoisonableCell> cell_;
};
}  // namespace detail

// The engine's shared borrow of `value`, lent for reading.
template <class T>
class OwnedRef : private detail::GuardBase {
public:
    explicit OwnedRef(const T& value) : GuardBase(const_cast<T*>(&value)) {}
    RefHandle<T> handle() const { return RefHandle<T>(cell_); }
};

// The engine's exclusive borrow of `value`, lent for reading and writing.
template <class T>
class OwnedRefMut : private detail::GuardBase {
public:
    explicit OwnedRefMut(T& value) : GuardBase(&value) {}
    MutRefHandle<T> handle() const { return MutRefHandle<T>(cell_); }
};

}  // namespace ombrelix::core
