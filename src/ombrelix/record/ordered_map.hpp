#pragma once
// record::OrderedMap: a map that keeps its keys in the order they were first met. Read from a map, a key
// given twice keeps its first place and takes the value given last.
#include <functional>
#include <type_traits>
#include <unordered_map>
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

// An ordered map through the codecs K and V of its keys and values (a field whose values need another form
// than their type's: `record::with<record::OrderedMapOf<record::Codec<Identifier>, record::JsonValueForm>>`).
template <class KC, class VC>
struct OrderedMapOf {
    template <class K, class V>
    static Status read(Reader& r, OrderedMap<K, V>& out) {
        const std::size_t level = r.depth();
        OMBRELIX_TRY(begin_map(r, "a map"));
        Places<K> places(out);
        for (;;) {
            auto more = r.next_entry();
            if (!more) return err(r.fail(std::move(more).error(), level));
            if (!*more) return {};
            auto key = read_new<K, KC>(r);
            if (!key) return err(r.fail(std::move(key).error(), level));
            auto val = read_new<V, VC>(r);
            if (!val) return err(r.fail(std::move(val).error(), level));
            places.set(out, std::move(*key), std::move(*val));
        }
    }
    template <class K, class V>
    static void write(Writer& w, const OrderedMap<K, V>& m) {
        w.begin_map(m.entries.size());
        for (const auto& [k, v] : m.entries) {
            KC::write(w, k);
            VC::write(w, v);
        }
        w.end_map();
    }

private:
    // Where each key stands, so that a map of any size reads in linear time (keys that cannot be hashed
    // are looked up in order).
    template <class K>
    class Places {
    public:
        template <class V>
        explicit Places(const OrderedMap<K, V>& m) {
            if constexpr (kHashed)
                for (std::size_t i = 0; i < m.entries.size(); ++i) index_.emplace(m.entries[i].first, i);
        }
        template <class V>
        void set(OrderedMap<K, V>& m, K key, V value) {
            if constexpr (kHashed) {
                const auto [at, fresh] = index_.try_emplace(key, m.entries.size());
                if (fresh)
                    m.entries.emplace_back(std::move(key), std::move(value));
                else
                    m.entries[at->second].second = std::move(value);
            } else {
                m.set(std::move(key), std::move(value));
            }
        }

    private:
        static constexpr bool kHashed = requires(const K& k) { std::hash<K>{}(k); };
        struct NoIndex {};
        std::conditional_t<kHashed, std::unordered_map<K, std::size_t>, NoIndex> index_;
    };
};

template <class K, class V>
struct Codec<OrderedMap<K, V>> : OrderedMapOf<Codec<K>, Codec<V>> {};

}  // namespace ombrelix::record
