#pragma once
// What one evaluation of a pool's observables computes, and the key of the observation's cache: a pool
// field with its arguments, or an actor field with its arguments and the actor's name. Equality and hashing
// are structural (an absent optional argument differs from a present one).
#include <cstddef>
#include <functional>
#include <variant>

#include "ombrelix/core/identifier.hpp"
#include "ombrelix/fields/actor_uniswap_v3_field.hpp"
#include "ombrelix/fields/uniswap_v3_field.hpp"

namespace ombrelix::protocols {

struct ActorObservable {
    fields::FieldActorUniswapV3 field;
    core::Identifier actor;

    friend bool operator==(const ActorObservable&, const ActorObservable&) = default;
};

struct ObservableKey {
    std::variant<fields::FieldUniswapV3, ActorObservable> field;

    std::size_t hash() const noexcept;
    friend bool operator==(const ObservableKey&, const ObservableKey&) = default;
};

}  // namespace ombrelix::protocols

template <>
struct std::hash<ombrelix::protocols::ObservableKey> {
    std::size_t operator()(const ombrelix::protocols::ObservableKey& key) const noexcept { return key.hash(); }
};
