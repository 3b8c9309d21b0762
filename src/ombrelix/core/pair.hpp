#pragma once
// Two values of one type, first then second. In the pool's records the first belongs to token0.
#include <concepts>

namespace ombrelix::core {

// Both halves start at T's empty value (zero for numbers).
template <class T>
struct Pair {
    T first{};
    T second{};

    friend bool operator==(const Pair&, const Pair&) = default;
};

// A pair of a type without an empty value (a token symbol) has none either. Default member initialisers
// here would turn every question about its default constructor (std::is_default_constructible) into a
// compile error instead of "no".
template <class T>
    requires(!std::default_initializable<T>)
struct Pair<T> {
    T first;
    T second;

    friend bool operator==(const Pair&, const Pair&) = default;
};

}  // namespace ombrelix::core
