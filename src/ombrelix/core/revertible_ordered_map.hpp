#pragma once
// The ordered flavour of a revertible map: a std::map, iterated in ascending key order, whose changes are
// MapChange records.
#include <functional>
#include <map>

#include "ombrelix/core/map_change.hpp"
#include "ombrelix/core/revertible_map_ref.hpp"
#include "ombrelix/record/codec.hpp"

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

// Stored form: that of the plain map.
template <class K, class V, class Compare>
record::Status record_read(record::Reader& r, RevertibleOrderedMap<K, V, Compare>& out) {
    return record::Codec<std::map<K, V, Compare>>::read(r, out);
}
template <class K, class V, class Compare>
void record_write(record::Writer& w, const RevertibleOrderedMap<K, V, Compare>& map) {
    record::Codec<std::map<K, V, Compare>>::write(w, map);
}

}  // namespace ombrelix::core
