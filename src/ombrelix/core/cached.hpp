#pragma once
// A value kept only to go faster, rebuilt from the state it serves when missing: a copy starts without it (a
// copy of its owner builds its own), it compares equal to any other (its owner's equality is that of its
// state), and it is never saved. Its owner's compiler-made copy and comparison thus treat it right without a
// list of the members to leave out.
#include <utility>

namespace ombrelix::core {

template <class T>
class Cached {
public:
    Cached() = default;
    Cached(const Cached&) : value_() {}
    Cached& operator=(const Cached&) {
        value_ = T();
        return *this;
    }
    Cached(Cached&&) = default;
    Cached& operator=(Cached&&) = default;

    T& operator*() noexcept { return value_; }
    const T& operator*() const noexcept { return value_; }
    T* operator->() noexcept { return &value_; }
    const T* operator->() const noexcept { return &value_; }

    friend bool operator==(const Cached&, const Cached&) noexcept { return true; }

private:
    T value_{};
};

}  // namespace ombrelix::core
