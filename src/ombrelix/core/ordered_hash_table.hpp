#pragma once
// The storage under OrderedSet and OrderedMap: entries in the order they were added, each with its key's
// hash (std::hash of the key, taken once when the entry is added), found by that hash. Up to kScanned entries
// a lookup scans the hashes; beyond, an open-addressing index of positions is kept beside them. Made for the
// small tables a simulation step fills at every block (the fields a consumer asks for, the values of an
// observation, what one observation has computed): one allocation each, no node per entry, and an order that
// does not depend on hashes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ombrelix::core {

template <class Key, class Entry, const Key& (*KeyOf)(const Entry&)>
class OrderedHashTable {
public:
    using value_type = Entry;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedHashTable() = default;
    OrderedHashTable(const OrderedHashTable&) = default;
    OrderedHashTable(OrderedHashTable&&) noexcept = default;
    // Through a copy: a map's entries cannot be assigned one by one (their keys are const).
    OrderedHashTable& operator=(const OrderedHashTable& other) {
        if (this != &other) *this = OrderedHashTable(other);
        return *this;
    }
    OrderedHashTable& operator=(OrderedHashTable&&) noexcept = default;

    iterator begin() noexcept { return entries_.begin(); }
    iterator end() noexcept { return entries_.end(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    // Room for `count` entries, their index included: adding up to `count` entries allocates nothing.
    void reserve(std::size_t count) {
        entries_.reserve(count);
        hashes_.reserve(count);
        if (count > kScanned && count * 2 > slots_.size()) index_for(count);
    }
    void clear() noexcept {
        entries_.clear();
        hashes_.clear();
        slots_.clear();
    }
    // Keeps the first `count` entries.
    void truncate(std::size_t count) {
        if (count >= entries_.size()) return;
        while (entries_.size() > count) entries_.pop_back();  // a map's entries are not assignable: const keys
        hashes_.resize(count);
        rebuild_index();
    }

    // Adds every entry of `other` after these, with the hashes `other` holds: for a caller that knows no key of
    // `other` is here already (this table is empty), so nothing is looked up.
    void append_new(const OrderedHashTable& other) {
        for (std::size_t i = 0; i < other.entries_.size(); ++i) append(other.hashes_[i], other.entries_[i]);
    }

    // The entry at a position, in the order of addition.
    const Entry& entry(std::size_t position) const { return entries_[position]; }

    iterator find(const Key& key) {
        const auto at = position_of(key);
        return at ? entries_.begin() + static_cast<std::ptrdiff_t>(*at) : entries_.end();
    }
    const_iterator find(const Key& key) const {
        const auto at = position_of(key);
        return at ? entries_.begin() + static_cast<std::ptrdiff_t>(*at) : entries_.end();
    }
    bool contains(const Key& key) const { return position_of(key).has_value(); }
    // The same lookup with the key's hash (std::hash<Key>) given, for a caller that looks a key up and adds
    // it after other work (OrderedMap::try_emplace_hashed): the key is hashed once.
    const_iterator find(const Key& key, std::size_t hash) const {
        const auto at = position_of(key, hash);
        return at ? entries_.begin() + static_cast<std::ptrdiff_t>(*at) : entries_.end();
    }

protected:
    static constexpr std::size_t kScanned = 8;

    std::optional<std::size_t> position_of(const Key& key) const { return position_of(key, std::hash<Key>{}(key)); }

    std::optional<std::size_t> position_of(const Key& key, std::size_t hash) const {
        if (slots_.empty()) {
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                if (hashes_[i] == hash && KeyOf(entries_[i]) == key) return i;
            }
            return std::nullopt;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t stored = slots_[slot];
            if (stored == 0) return std::nullopt;
            if (hashes_[stored - 1] == hash && KeyOf(entries_[stored - 1]) == key) return stored - 1;
        }
    }

    // Adds an entry whose key, of hash `hash`, is not in the table yet.
    template <class... Args>
    iterator append(std::size_t hash, Args&&... args) {
        entries_.emplace_back(std::forward<Args>(args)...);
        hashes_.push_back(hash);
        if (!slots_.empty() || entries_.size() > kScanned) {
            if (entries_.size() * 2 > slots_.size()) {
                rebuild_index();
            } else {
                place(entries_.size() - 1);
            }
        }
        return entries_.end() - 1;
    }

    std::vector<Entry> entries_;

private:
    void place(std::size_t position) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = hashes_[position] & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(position + 1);
    }

    // A power of two at least four times `count` (and at least 4 * kScanned).
    static std::size_t index_capacity(std::size_t count) {
        std::size_t capacity = 4 * kScanned;
        while (capacity < count * 4) capacity *= 2;
        return capacity;
    }

    void rebuild_index() {
        if (entries_.size() <= kScanned) {
            slots_.clear();
        } else {
            index_for(entries_.size());
        }
    }

    // An index sized for `count` entries, holding the entries there are.
    void index_for(std::size_t count) {
        slots_.assign(index_capacity(count), 0);
        for (std::size_t i = 0; i < entries_.size(); ++i) place(i);
    }

    std::vector<std::size_t> hashes_;
    // Positions + 1 (0: free), a power of two at least twice the entries; empty up to kScanned entries unless
    // reserved beyond them.
    std::vector<std::uint32_t> slots_;
};

}  // namespace ombrelix::core
