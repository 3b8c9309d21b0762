#pragma once
// Engine documents compared as values: hash maps are written in no fixed order, so object keys are sorted. A
// number the JSON reader keeps as a float (an integer beyond 64 bits, as a random generator's state) compares
// by its literal text, so that two such numbers compare as exactly as the texts do.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrelix/record/record.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::simulator::testing {

// The object keys of a document sorted, recursively.
inline record::Value sorted(const record::Value& value) {
    if (value.is_seq()) {
        record::Value out = record::Value::seq();
        for (const auto& item : value.items()) out.push(sorted(item));
        return out;
    }
    if (value.kind() == record::Kind::F64 && !value.text().empty()) return record::Value::str("#" + value.text());
    if (!value.is_map()) return value;
    std::vector<std::pair<std::string, record::Value>> entries;
    for (std::size_t i = 0; i < value.map_size(); ++i)
        entries.emplace_back(value.key(i).text(), sorted(value.value(i)));
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    record::Value out = record::Value::map();
    for (auto& [key, item] : entries) out.push_entry(record::Value::str(key), std::move(item));
    return out;
}

inline record::Value parsed(std::string_view text) { return sorted(record::from_json<record::Value>(text).value()); }

}  // namespace ombrelix::simulator::testing
