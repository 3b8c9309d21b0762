#pragma once
// Two values of one type, first then second. In the pool's records the first belongs to token0.
namespace ombrelix::core {

template <class T>
struct Pair {
    T first{};
    T second{};

    friend bool operator==(const Pair&, const Pair&) = default;
};

}  // namespace ombrelix::core
