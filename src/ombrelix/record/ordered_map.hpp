#pragma once
// record::OrderedMap: a map that keeps its keys in the order they were first met. Read from a map, a key
// given twice keeps its first place and takes the value given last.
#include <utility>
#include <vector>

#include "ombrelix/record/codec.hpp"

namespace ombrelix::record {

template <class K, class V>
struct OrderedMap {
    std::vector<std::pair<K, V>> entries;

    const V* find(const K& key) const {
        for (const auto& [k, v] : entries)
            if (k == key) return &v;
        return nullptr;
    }
    // Sets the value of `key`, keeping the place of a key already present.
    void set(K key, V value) {
        for (auto& [k, v] : entries) {
            if (k == key) {
                v = std::move(value);
                return;
            }
        }
        entries.emplace_back(std::move(key), std::move(value));
    }
    friend bool operator==(const OrderedMap&, const OrderedMap&) = default;
};

template <class K, class V>
struct Codec<OrderedMap<K, V>> {
    static Status read(Reader& r, OrderedMap<K, V>& out) {
        const std::size_t level = r.depth();
        OMBRELIX_TRY(begin_map(r, "a map"));
        for (;;) {
            auto more = r.next_entry();
            if (!more) return err(r.fail(std::move(more).error(), level));
            if (!*more) return {};
            auto key = read_new<K>(r);
            if (!key) return err(r.fail(std::move(key).error(), level));
            auto val = read_new<V>(r);
            if (!val) return err(r.fail(std::move(val).error(), level));
            out.set(std::move(*key), std::move(*val));
        }
    }
    static void write(Writer& w, const OrderedMap<K, V>& m) {
        w.begin_map(m.entries.size());
        for (const auto& [k, v] : m.entries) {
            Codec<K>::write(w, k);
            Codec<V>::write(w, v);
        }
        w.end_map();
    }
};

}  // namespace ombrelix::record
