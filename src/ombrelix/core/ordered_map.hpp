#pragma once
// A hash map that keeps its entries in the order their keys were added (ordered_hash_table.hpp), with the
// members of std::unordered_map that its users need. Equality is that of maps: the same keys with equal
// values, in any order.
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/core/ordered_hash_table.hpp"

namespace ombrelix::core {

namespace detail {
template <class Key, class Value>
const Key& key_of_pair(const std::pair<const Key, Value>& entry) {
    return entry.first;
}
}  // namespace detail

template <class Key, class Value>
class OrderedMap : public OrderedHashTable<Key, std::pair<const Key, Value>, &detail::key_of_pair<Key, Value>> {
    using Base = OrderedHashTable<Key, std::pair<const Key, Value>, &detail::key_of_pair<Key, Value>>;

public:
    using iterator = typename Base::iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<const Key, Value>> entries) {
        for (const auto& [key, value] : entries) insert_or_assign(key, value);
    }

    // The entry of the key, added with a value made of `args` when the key is not there yet; true when it
    // was added.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args) {
        return try_emplace_hashed(std::hash<Key>{}(key), key, std::forward<Args>(args)...);
    }
    // The same with the key's hash (std::hash<Key>) given; a key given as an rvalue is moved in when added.
    template <class K, class... Args>
        requires std::is_same_v<std::remove_cvref_t<K>, Key>
    std::pair<iterator, bool> try_emplace_hashed(std::size_t hash, K&& key, Args&&... args) {
        if (const auto at = this->position_of(key, hash))
            return {this->begin() + static_cast<std::ptrdiff_t>(*at), false};
        return {this->append(hash, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                             std::forward_as_tuple(std::forward<Args>(args)...)),
                true};
    }
    // As try_emplace: an entry already there keeps its value.
    template <class V>
    std::pair<iterator, bool> emplace(const Key& key, V&& value) {
        return try_emplace(key, std::forward<V>(value));
    }
    template <class V>
    std::pair<iterator, bool> insert_or_assign(const Key& key, V&& value) {
        auto [at, added] = try_emplace(key, std::forward<V>(value));
        if (!added) at->second = std::forward<V>(value);
        return {at, added};
    }
    Value& operator[](const Key& key) { return try_emplace(key).first->second; }
    // The value of a key that must be there (an internal fault otherwise).
    const Value& at(const Key& key) const {
        const auto found = this->find(key);
        if (found == this->end()) panic("OrderedMap::at: the key is not in the map");
        return found->second;
    }
    // The value at a position, in the order of addition.
    Value& value_at(std::size_t position) { return this->entries_[position].second; }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a) {
            const auto other = b.find(key);
            if (other == b.end() || !(other->second == value)) return false;
        }
        return true;
    }
};

}  // namespace ombrelix::core
