/*
 * Seals condition parameters by hashing the start date and the custom functions with a
 * TreeSignature over SipHash-1-3, then stores that signature with the parameters. The same file
 * looks up custom functions by name and argument count, either returning null or returning an
 * error.
 */
#include "ombrelix/expr/parameters.hpp"

#include <algorithm>
#include <vector>

#include "ombrelix/expr/tree_signature.hpp"
#include "ombrelix/util/siphash13.hpp"

namespace ombrelix::expr {

SealedParameters SealedParameters::seal(CustomFunctions custom_functions, fields::SimulatorRegistry registry,
                                        const record::UtcDateTime& start_date) {
    util::SipHasher13 hasher(0, 0);
    TreeSignature feed(hasher);
    feed.integer(static_cast<std::uint64_t>(start_date.seconds));
    feed.integer(start_date.nanos);

    // Iteration order of an unordered_map is unspecified, so the entries are sorted by name first;
    // equal maps then feed the same bytes whatever their insertion order.
    std::vector<const CustomFunctions::value_type*> by_name;
    by_name.reserve(custom_functions.size());
    for (const auto& entry : custom_functions) by_name.push_back(&entry);
    std::sort(by_name.begin(), by_name.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    // The count prefix keeps a list of functions from running into whatever is fed after it.
    feed.integer(by_name.size());
    for (const auto* entry : by_name) {
        feed.text(entry->first);
        feed.function(entry->second);
    }

    const std::uint64_t signature = hasher.finish();
    // `by_name` points into `custom_functions`, so all hashing must finish before the map is moved
    // into the sealed value.
    return SealedParameters(Parameters{start_date, std::move(custom_functions), std::move(registry)}, signature);
}

const CustomFunction* find_custom_function(std::string_view name, std::size_t arguments, const Parameters& parameters) {
    const auto found = parameters.custom_functions.find(std::string(name));
    // A name that is stored with a different argument count counts as absent: if "f" takes 2
    // arguments, a lookup of "f" with 1 argument gives null.
    if (found == parameters.custom_functions.end() || found->second.args.size() != arguments) return nullptr;
    return &found->second;
}

Result<const CustomFunction*, ExprError> lookup_custom_function(std::string_view name, std::size_t arguments,
                                                                const Parameters& parameters) {
    if (const CustomFunction* function = find_custom_function(name, arguments, parameters)) return function;
    return err(ExprError::undefined_custom_function(name, arguments));
}

}  // namespace ombrelix::expr
