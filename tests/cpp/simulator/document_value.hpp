#pragma once
// Engine documents compared as values, their object keys sorted, and rewritten with their keys in another order. A
// number the JSON reader keeps as a float (an integer beyond 64 bits, as a random generator's state) compares
// by its literal text, so that two such numbers compare as exactly as the texts do, and is rewritten as it stood.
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

enum class KeyOrder { ascending, descending };

// The JSON text of `value` with the keys of every object in `order`.
inline std::string reordered(const record::Value& value, KeyOrder order) {
    if (value.kind() == record::Kind::F64 && !value.text().empty()) return std::string(value.text());
    if (value.is_seq()) {
        std::string out = "[";
        for (const auto& item : value.items()) {
            if (out.size() > 1) out.push_back(',');
            out.append(reordered(item, order));
        }
        out.push_back(']');
        return out;
    }
    if (!value.is_map()) return record::to_json(value).value();
    std::vector<std::size_t> places(value.map_size());
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
    std::sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) {
        return order == KeyOrder::ascending ? value.key(a).text() < value.key(b).text()
                                            : value.key(a).text() > value.key(b).text();
    });
    std::string out = "{";
    for (const std::size_t i : places) {
        if (out.size() > 1) out.push_back(',');
        out.append(record::to_json(value.key(i)).value()).append(":").append(reordered(value.value(i), order));
    }
    out.push_back('}');
    return out;
}
inline std::string reordered(std::string_view text, KeyOrder order) {
    return reordered(record::from_json<record::Value>(text).value(), order);
}

}  // namespace ombrelix::simulator::testing
