#pragma once
// The hash flavour of a revertible map: a std::unordered_map (so stored and read as one) whose changes
// are MapChange records. Its iteration order depends only on the operations applied to it, never on the
// run: std::hash is unseeded.
#include <functional>
#include <unordered_map>

#include "ombrelix/core/map_change.hpp"
#include "ombrelix/core/revertible_map_ref.hpp"

namespace ombrelix::core {

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class RevertibleMap : public std::unordered_map<K, V, Hash, Eq> {
public:
    using Base = std::unordered_map<K, V, Hash, Eq>;
    using Base::Base;
    using Change = MapChange<K, V>;

    void revert(Change&& change) { revert_map_change(static_cast<Base&>(*this), std::move(change)); }
};

template <class K, class V, class Hash, class Eq>
class RevertibleRef<RevertibleMap<K, V, Hash, Eq>> : public RevertibleMapRef<RevertibleMap<K, V, Hash, Eq>> {
public:
    using RevertibleMapRef<RevertibleMap<K, V, Hash, Eq>>::RevertibleMapRef;
};

}  // namespace ombrelix::core
