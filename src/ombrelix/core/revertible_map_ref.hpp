#pragma once
// The recording operations shared by both map flavours (RevertibleMap, RevertibleOrderedMap).
#include <optional>
#include <utility>

#include "ombrelix/core/change_recorder.hpp"
#include "ombrelix/core/map_change.hpp"
#include "ombrelix/core/revertible_ref.hpp"

namespace ombrelix::core {

template <class Map>
class RevertibleMapRef : public RevertibleRefBase<Map> {
public:
    using Key = typename Map::key_type;
    using Value = typename Map::mapped_type;
    using Change = MapChange<Key, Value>;
    using RevertibleRefBase<Map>::RevertibleRefBase;
    using RevertibleRefBase<Map>::get;

    const Value* get(const Key& key) const {
        auto entry = this->value_->find(key);
        return entry == this->value_->end() ? nullptr : &entry->second;
    }
    bool contains(const Key& key) const { return this->value_->find(key) != this->value_->end(); }

    // Stores `value` at `key` and records what the key held. Returns whether it replaced a value (read
    // that value first if you need it: the record owns it).
    bool insert(Key key, Value value) {
        auto& map = *this->value_;
        auto entry = map.find(key);
        if (entry != map.end()) {
            Value previous = std::exchange(entry->second, std::move(value));
            this->recorder_.record(typename Change::Set{std::move(key), std::move(previous)});
            return true;
        }
        map.emplace(key, std::move(value));
        this->recorder_.record(typename Change::Set{std::move(key), std::nullopt});
        return false;
    }

    // The value at `key` for changing in place, after recording what the key held (Set {key, value} or
    // Set {key, absent}; an absent key gets Value{}): one lookup and one copy, where insert would copy a large
    // value in and out again to change a few of its fields. The reference lasts until the map changes.
    Value& modify(const Key& key) {
        auto& map = *this->value_;
        auto entry = map.find(key);
        if (entry == map.end()) {
            entry = map.emplace(key, Value{}).first;
            this->recorder_.record(typename Change::Set{key, std::nullopt});
        } else {
            this->recorder_.record(typename Change::Set{key, entry->second});
        }
        return entry->second;
    }

    // Takes the entry out and records it. Removing an absent key changes nothing and records nothing.
    bool remove(const Key& key) {
        auto& map = *this->value_;
        auto entry = map.find(key);
        if (entry == map.end()) return false;
        auto node = map.extract(entry);
        this->recorder_.record(typename Change::Set{std::move(node.key()), std::move(node.mapped())});
        return true;
    }

    // A reference to the value at `key`, or none; its records `c` are recorded as Update {key, c}.
    std::optional<RevertibleRef<Value>> get_mut(const Key& key) & {
        auto entry = this->value_->find(key);
        if (entry == this->value_->end()) return std::nullopt;
        return entry_ref(*entry);
    }

    // As get_mut, after inserting the default value (recorded as Set {key, absent}) when the key is absent.
    RevertibleRef<Value> entry_or_default(const Key& key) & {
        auto& map = *this->value_;
        auto entry = map.find(key);
        if (entry == map.end()) {
            entry = map.emplace(key, Value{}).first;
            this->recorder_.record(typename Change::Set{key, std::nullopt});
        }
        return entry_ref(*entry);
    }

    // The two-level get-or-insert on a map of maps: makes the outer entry (Set {outer, absent}) and then the
    // inner one (Update {outer, Set {inner, absent}}) when missing, so zero, one or two records in this
    // order. The reference's records `c` are recorded as Update {outer, Update {inner, c}}.
    template <class InnerKey>
    auto entry_nested(const Key& outer, const InnerKey& inner) &
        requires std::is_same_v<ChangeOf<Value>, MapChange<typename Value::key_type, typename Value::mapped_type>>
    {
        using InnerValue = typename Value::mapped_type;
        using InnerChange = MapChange<typename Value::key_type, InnerValue>;
        auto& map = *this->value_;
        auto outer_entry = map.find(outer);
        if (outer_entry == map.end()) {
            outer_entry = map.emplace(outer, Value{}).first;
            this->recorder_.record(typename Change::Set{outer, std::nullopt});
        }
        Value& inner_map = outer_entry->second;
        auto inner_entry = inner_map.find(inner);
        if (inner_entry == inner_map.end()) {
            inner_entry = inner_map.emplace(inner, InnerValue{}).first;
            this->recorder_.record(typename Change::Update{
                outer, InnerChange(typename InnerChange::Set{inner_entry->first, std::nullopt})});
        }
        return RevertibleRef<InnerValue>(inner_entry->second,
                                         ChangeRecorder<ChangeOf<InnerValue>>::template lifting<&lift_nested<Value>>(
                                             this->recorder_, outer_entry->first, inner_entry->first));
    }

private:
    static Change lift_update(const Key& key, ChangeOf<Value>&& change) {
        return typename Change::Update{key, std::move(change)};
    }
    template <class InnerMap>
    static Change lift_nested(const Key& outer, const typename InnerMap::key_type& inner,
                              ChangeOf<typename InnerMap::mapped_type>&& change) {
        using InnerChange = MapChange<typename InnerMap::key_type, typename InnerMap::mapped_type>;
        return typename Change::Update{outer, InnerChange(typename InnerChange::Update{inner, std::move(change)})};
    }

    template <class Entry>
    RevertibleRef<Value> entry_ref(Entry& entry) {
        return RevertibleRef<Value>(entry.second, ChangeRecorder<ChangeOf<Value>>::template lifting<&lift_update>(
                                                      this->recorder_, entry.first));
    }
};

}  // namespace ombrelix::core
