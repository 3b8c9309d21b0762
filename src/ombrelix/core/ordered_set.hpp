#pragma once
// A hash set that keeps its keys in the order they were added (ordered_hash_table.hpp). Equality is that of
// sets: the same keys in any order.
#include <initializer_list>

#include "ombrelix/core/ordered_hash_table.hpp"

namespace ombrelix::core {

namespace detail {
template <class Key>
const Key& key_itself(const Key& key) {
    return key;
}
}  // namespace detail

template <class Key>
class OrderedSet : public OrderedHashTable<Key, Key, &detail::key_itself<Key>> {
public:
    OrderedSet() = default;
    OrderedSet(std::initializer_list<Key> keys) { insert(keys.begin(), keys.end()); }
    template <class Iterator>
    OrderedSet(Iterator first, Iterator last) {
        insert(first, last);
    }

    // Adds the key unless it is there; true when it was added.
    bool insert(const Key& key) {
        const std::size_t hash = std::hash<Key>{}(key);
        if (this->position_of(key, hash)) return false;
        this->append(hash, key);
        return true;
    }
    template <class Iterator>
    void insert(Iterator first, Iterator last) {
        for (; first != last; ++first) insert(*first);
    }

    friend bool operator==(const OrderedSet& a, const OrderedSet& b) {
        if (a.size() != b.size()) return false;
        for (const Key& key : a) {
            if (!b.contains(key)) return false;
        }
        return true;
    }
};

}  // namespace ombrelix::core
