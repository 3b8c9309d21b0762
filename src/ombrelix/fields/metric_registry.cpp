/*
 * Builds the default registry that a MetricRegistry starts with and refuses the names its two
 * built-in pseudo-protocols take.
 */
#include "ombrelix/fields/metric_registry.hpp"

#include <memory>

#include "ombrelix/fields/empty_field_parser.hpp"
#include "ombrelix/fields/global_field_parser.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"

namespace ombrelix::fields {
namespace {

// Adds "all" before "common" to a fresh registry; a failure here is treated as a broken invariant
// and stops through OMBRELIX_CHECK instead of returning an error.
SimulatorRegistry new_registry() {
    SimulatorRegistry registry(std::make_unique<GlobalFieldParser>());
    auto all = registry.add_protocol("all", std::make_unique<EmptyFieldParser>(),
                                     std::make_unique<ActorAnyProtocolFieldParser>());
    OMBRELIX_CHECK(all.ok(), "the built-in entry all cannot be added to a new registry");
    auto common =
        registry.add_protocol("common", std::make_unique<CommonFieldParser>(), std::make_unique<EmptyFieldParser>());
    OMBRELIX_CHECK(common.ok(), "the built-in entry common cannot be added to a new registry");
    return registry;
}

}  // namespace

MetricRegistry::MetricRegistry() : registry_(new_registry()) {}

// Exact byte comparison, so "All" or " all" pass; for example name "all" with what "all protocol"
// gives "Cannot add all protocol with reserved word 'all'".
Result<void, Error> check_reserved_word(std::string_view name, std::string_view what) {
    if (name == "all" || name == "common") {
        return err(Error("Cannot add " + std::string(what) + " with reserved word '" + std::string(name) + "'"));
    }
    return {};
}

}  // namespace ombrelix::fields
