#pragma once
// The hash flavour of a revertible map: a std::unordered_map whose changes are MapChange records. Its
// iteration order depends on the operations applied to it (std::hash is unseeded), so a map read back from its
// saved form iterates in another order than the one written: it is written in the order of its keys, and the
// same entries give the same text whatever their history.
#include <functional>
#include <unordered_map>

#include "ombrelix/core/map_change.hpp"
#include "ombrelix/core/revertible_map_ref.hpp"
#include "ombrelix/record/codec.hpp"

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

// Stored form: that of a plain map, in the order of the keys (a key given twice keeps the value read last).
template <class K, class V, class Hash, class Eq>
record::Status record_read(record::Reader& r, RevertibleMap<K, V, Hash, Eq>& out) {
    const std::size_t level = r.depth();
    OMBRELIX_TRY(record::begin_map(r, "a map"));
    auto entries = [&]() -> record::Status {
        while (OMBRELIX_TRY(r.next_entry())) {
            K key = OMBRELIX_TRY(record::read_new<K>(r));
            V value = OMBRELIX_TRY(record::read_new<V>(r));
            out.insert_or_assign(std::move(key), std::move(value));
        }
        return {};
    };
    record::Status status = entries();
    if (!status) return err(r.fail(std::move(status).error(), level));
    return {};
}
template <class K, class V, class Hash, class Eq>
void record_write(record::Writer& w, const RevertibleMap<K, V, Hash, Eq>& map) {
    record::write_in_key_order<record::Codec<K>, record::Codec<V>>(w, map);
}

}  // namespace ombrelix::core
