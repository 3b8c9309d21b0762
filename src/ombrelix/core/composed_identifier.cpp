#include "ombrelix/core/composed_identifier.hpp"

#include <algorithm>

namespace ombrelix::core {

std::string ComposedIdentifier::text() const {
    std::string out;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) out += '.';
        out += components[i];
    }
    if (positional_options.empty() && named_options.empty()) return out;

    auto named = named_options;
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out += ":{";
    bool first = true;
    auto separate = [&] {
        if (!first) out += ", ";
        first = false;
    };
    for (std::string_view value : positional_options) {
        separate();
        out.append("\"").append(value).append("\"");
    }
    for (const auto& [name, value] : named) {
        separate();
        out.append(name).append("=\"").append(value).append("\"");
    }
    out += '}';
    return out;
}

std::string ComposedIdentifierError::text() const {
    std::string out = "Syntax Error: error at " + std::to_string(line) + ":" + std::to_string(column) + ": expected ";
    if (expected.empty()) return out + "<unreported>";
    if (expected.size() == 1) return out.append(expected.front());
    out += "one of ";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i > 0) out += ", ";
        out += expected[i];
    }
    return out;
}

}  // namespace ombrelix::core
