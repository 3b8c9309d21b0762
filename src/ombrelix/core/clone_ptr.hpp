#pragma once
// The owner of one member of an open family (a generator, a fee model, a protocol and its state, a request's
// payload, a field parser) whose copy holds the member's own clone(): a record of such owners copies as a whole
// with the compiler's copy, each member as its type says.
#include <concepts>
#include <cstddef>
#include <memory>
#include <utility>

namespace ombrelix::core {

template <class T>
class ClonePtr {
public:
    ClonePtr() = default;
    ClonePtr(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)
    // Implicit, so that a freshly made member (of T or of a type derived from it) goes where a ClonePtr is wanted.
    template <class U>
        requires std::convertible_to<U*, T*>
    ClonePtr(std::unique_ptr<U> owned) noexcept : owned_(std::move(owned)) {}  // NOLINT(google-explicit-constructor)
    ClonePtr(const ClonePtr& other) : owned_(other.owned_ ? other.owned_->clone() : nullptr) {}
    ClonePtr(ClonePtr&&) noexcept = default;
    ClonePtr& operator=(const ClonePtr& other) {
        if (this != &other) owned_ = other.owned_ ? other.owned_->clone() : nullptr;
        return *this;
    }
    ClonePtr& operator=(ClonePtr&&) noexcept = default;

    T* get() const noexcept { return owned_.get(); }
    T& operator*() const noexcept { return *owned_; }
    T* operator->() const noexcept { return owned_.get(); }
    explicit operator bool() const noexcept { return owned_ != nullptr; }
    friend bool operator==(const ClonePtr& p, std::nullptr_t) noexcept { return p.owned_ == nullptr; }

    // The owner inside, for the readers and writers of the family's forms.
    std::unique_ptr<T>& owned() noexcept { return owned_; }
    const std::unique_ptr<T>& owned() const noexcept { return owned_; }

private:
    std::unique_ptr<T> owned_;
};

}  // namespace ombrelix::core
