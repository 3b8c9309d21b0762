/*
 * Binds a metric's options to its declared parameters. An OptionBinder copies the composed name's
 * positional options and merges its named ones; each take consumes the option matching a
 * parameter's name and position, and finish reports whatever was left. The typed helpers go
 * through text_of, which adds the required check, and then resolve the text through a whitelist or
 * keep it as shared text. write_metric_with_options goes the other way, writing a metric and its
 * set options as text.
 */
#include "ombrelix/fields/option_binder.hpp"

#include <algorithm>

namespace ombrelix::fields {

// A repeated named option keeps its first place but takes the last text: options a=1, b=2, a=3
// bind a to "3", with a still listed before b.
OptionBinder::OptionBinder(const core::ComposedIdentifier& name)
    : positional_(name.positional_options), used_positions_(name.positional_options.size(), false) {
    for (const auto& [option, text] : name.named_options) {
        auto it = std::find_if(named_.begin(), named_.end(), [&](const auto& e) { return e.first == option; });
        if (it != named_.end()) {
            it->second = text;
        } else {
            named_.emplace_back(option, text);
        }
    }
}

// A position beyond the positional options counts as absent; a matched name is removed so finish
// no longer sees it, and its position is marked used even if the result is a duplicate error.
Result<std::optional<std::string_view>, ParameterBindingError> OptionBinder::take(std::string_view name,
                                                                                  std::optional<std::size_t> position) {
    std::optional<std::string_view> positional;
    if (position) {
        if (*position < used_positions_.size()) {
            used_positions_[*position] = true;
            positional = positional_[*position];
        }
    }
    std::optional<std::string_view> named;
    auto it = std::find_if(named_.begin(), named_.end(), [&](const auto& e) { return e.first == name; });
    if (it != named_.end()) {
        named = it->second;
        named_.erase(it);
    }
    // Both given, for example a positional option at index 0 and a named option for a parameter
    // declared at position 0, fails rather than silently preferring one.
    if (named && positional) {
        return err(ParameterBindingError(ParameterBindingError::DuplicateParameter{
            std::string(name), std::string(*named), std::string(*positional), *position}));
    }
    return named ? named : positional;
}

// Absent and not required yields an empty optional; absent and required fails, naming the position
// too when the parameter has one.
Result<std::optional<std::string_view>, Error> OptionBinder::text_of(const Parameter& parameter) {
    auto text = take(parameter.name, parameter.position);
    if (!text.ok()) return err(text.error().to_error());
    if (!*text && parameter.required) {
        if (parameter.position) {
            return err(ParameterBindingError(ParameterBindingError::MissingNamedPosParameter{
                                                 std::string(parameter.name), *parameter.position})
                           .to_error());
        }
        return err(ParameterBindingError(ParameterBindingError::MissingNamedParameter{std::string(parameter.name)})
                       .to_error());
    }
    return *text;
}

// An absent optional token passes through as no index; a present text the whitelist does not know
// fails under "Error in option <name>:" with the whitelist's text as cause.
Result<std::optional<WhitelistIndex>, Error> OptionBinder::token(const Parameter& parameter,
                                                                 const Whitelist& whitelist) {
    auto text = OMBRELIX_TRY(text_of(parameter));
    if (!text) return std::optional<WhitelistIndex>{};
    auto index = whitelist.index_of(*text);
    if (!index.ok()) return err(option_error(parameter.name, index.error().text()));
    return std::optional<WhitelistIndex>(*index);
}

// Same steps as token, but resolves the text as a token pair through the whitelist.
Result<std::optional<TokenIdPair>, Error> OptionBinder::pair(const Parameter& parameter, const Whitelist& whitelist) {
    auto text = OMBRELIX_TRY(text_of(parameter));
    if (!text) return std::optional<TokenIdPair>{};
    auto pair = whitelist.pair_of(*text);
    if (!pair.ok()) return err(option_error(parameter.name, pair.error().text()));
    return std::optional<TokenIdPair>(*pair);
}

// Needs no whitelist: present text is copied into a SharedStr unchanged.
Result<std::optional<core::SharedStr>, Error> OptionBinder::free_text(const Parameter& parameter) {
    auto text = OMBRELIX_TRY(text_of(parameter));
    if (!text) return std::optional<core::SharedStr>{};
    return std::optional<core::SharedStr>(core::SharedStr(*text));
}

// Named leftovers are reported before positional ones, and among them the smallest name, so the
// error does not depend on the order the options were written: unused z=1 and b=2 report b.
Result<void, ParameterBindingError> OptionBinder::finish() const {
    if (!named_.empty()) {
        const auto first = std::min_element(named_.begin(), named_.end(),
                                            [](const auto& a, const auto& b) { return a.first < b.first; });
        return err(ParameterBindingError(
            ParameterBindingError::UnknownNamedParameter{std::string(first->first), std::string(first->second)}));
    }
    // Positional leftovers are checked from index 0 up; the first one not taken is reported with
    // its index and text.
    for (std::size_t i = 0; i < used_positions_.size(); ++i) {
        if (!used_positions_[i]) {
            return err(ParameterBindingError(
                ParameterBindingError::UnknownPositionalParameter{i, std::string(positional_[i])}));
        }
    }
    return {};
}

Error option_error(std::string_view option, const std::string& cause) {
    return Error("Error in option " + std::string(option) + ":", {cause});
}

// Unset options are dropped and the rest sorted by name, stably, so equal names keep their given
// order; metric "spot" with b="2", a unset and c="1" gives spot:{b="2", c="1"}, and with none set
// only the metric is written.
void write_metric_with_options(std::string& out, std::string_view metric, std::vector<WrittenOption> options) {
    out += metric;
    std::erase_if(options, [](const WrittenOption& o) { return !o.value; });
    if (options.empty()) return;
    std::stable_sort(options.begin(), options.end(),
                     [](const WrittenOption& a, const WrittenOption& b) { return a.name < b.name; });
    out += ":{";
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i != 0) out += ", ";
        out += options[i].name;
        out += "=\"";
        out += *options[i].value;
        out += '"';
    }
    out += '}';
}

}  // namespace ombrelix::fields
