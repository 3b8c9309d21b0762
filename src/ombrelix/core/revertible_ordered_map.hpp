#pragma once
// The ordered flavour of a revertible map: a std::map, iterated in ascending key order, whose changes are
// MapChange records.
#include <functional>
#include <map>

#include "ombrelix/core/map_change.hpp"
#include "ombrelix/core/revertible_map_ref.hpp"

namespace ombrelix::core {

template <class K, class V, class Compare = std::less<K>>
class RevertibleOrderedMap : public std::map<K, V, Compare> {
public:
    using Base = std::map<K, V, Compare>;
    using Base::Base;
    using Change = MapChange<K, V>;

    void revert(Change&& change) { revert_map_change(static_cast<Base&>(*this), std::move(change)); }
};

template <class K, class V, class Compare>
class RevertibleRef<RevertibleOrderedMap<K, V, Compare>>
    : public RevertibleMapRef<RevertibleOrderedMap<K, V, Compare>> {
public:
    using RevertibleMapRef<RevertibleOrderedMap<K, V, Compare>>::RevertibleMapRef;
};

}  // namespace ombrelix::core
