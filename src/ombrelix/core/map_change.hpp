#pragma once
// The change record of a revertible map (both flavours), and how it is undone.
#include <optional>
#include <utility>
#include <variant>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/core/revertible.hpp"

namespace ombrelix::core {

template <class K, class V>
struct MapChange {
    // The entry at `key` was created, replaced or removed; `previous` is what the key held before, if any.
    struct Set {
        K key;
        std::optional<V> previous;
        friend bool operator==(const Set&, const Set&) = default;
    };
    // The value at `key` was changed in place; `change` is its own record (its previous value when plain).
    struct Update {
        K key;
        ChangeOf<V> change;
        friend bool operator==(const Update&, const Update&) = default;
    };

    MapChange(Set set) : kind(std::move(set)) {}
    MapChange(Update update) : kind(std::move(update)) {}

    std::variant<Set, Update> kind;

    friend bool operator==(const MapChange&, const MapChange&) = default;
};

// Undoes one record on a std::map or std::unordered_map (or a type derived from one).
template <class Map, class K, class V>
void revert_map_change(Map& map, MapChange<K, V>&& change) {
    if (auto* set = std::get_if<typename MapChange<K, V>::Set>(&change.kind)) {
        if (set->previous) {
            map.insert_or_assign(std::move(set->key), std::move(*set->previous));
        } else {
            map.erase(set->key);
        }
        return;
    }
    auto& update = std::get<typename MapChange<K, V>::Update>(change.kind);
    auto entry = map.find(update.key);
    OMBRELIX_CHECK(entry != map.end(), "failed to revert a map change: the changed entry is missing");
    revert_change(entry->second, std::move(update.change));
}

}  // namespace ombrelix::core
