/*
 * Sets a text key in a map Value: an existing key keeps its place and takes the new value, and a
 * new key is appended. Small maps are scanned. From 16 entries on, a hash from key to position is
 * built once and then kept current as entries are added.
 */
#include "ombrelix/record/member_index.hpp"

namespace ombrelix::record {

void MemberIndex::set(Value& object, std::string key, Value value) {
    constexpr std::size_t kScanLimit = 16;  // below it a scan costs less than the index
    // The scan compares only string keys and stops at the first match.
    if (object.map_size() < kScanLimit) {
        for (std::size_t i = 0; i < object.map_size(); ++i) {
            if (object.key(i).is_str() && object.key(i).text() == key) {
                object.value(i) = std::move(value);
                return;
            }
        }
        object.push_entry(Value::str(std::move(key)), std::move(value));
        return;
    }
    // The index is built the first time the map reaches the limit, from its string keys only.
    // emplace keeps the earlier position when a key occurs twice. A new key is recorded at the
    // map's current size, the index the entry pushed at the end takes.
    if (positions_.empty())
        for (std::size_t i = 0; i < object.map_size(); ++i)
            if (object.key(i).is_str()) positions_.emplace(object.key(i).text(), i);
    const auto [at, added] = positions_.emplace(key, object.map_size());
    if (!added) {
        object.value(at->second) = std::move(value);
        return;
    }
    object.push_entry(Value::str(std::move(key)), std::move(value));
}

}  // namespace ombrelix::record
