/*
 * Builds the display texts of a composed identifier and of its syntax error: the identifier is
 * rejoined from its views with its options normalized, and the error passes its position and
 * labels to the grammar scanner's error_at_text and expected_text.
 */
#include "ombrelix/core/composed_identifier.hpp"

#include <algorithm>

#include "ombrelix/core/grammar_scanner.hpp"

namespace ombrelix::core {

std::string ComposedIdentifier::text() const {
    std::string out;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) out += '.';
        out += components[i];
    }
    if (positional_options.empty() && named_options.empty()) return out;

    // Sorts a copy, so the identifier keeps source order; being stable, repeats of one name keep
    // their source order, as :{x="1", x="2"}.
    auto named = named_options;
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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
    return "Syntax Error: " + error_at_text(TextLocation{line, column, offset}) + expected_text(expected);
}

}  // namespace ombrelix::core
