// Composed identifiers (metric names, mappings) and the field names built on them: a parsed identifier's
// text parses again to the same identifier.
#include <cstdint>

#include "fuzz_check.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/fields/simulation_field.hpp"

using namespace ombrelix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    if (const auto name = core::parse_composed_identifier(text); name.ok()) {
        const std::string canonical = name->text();
        const auto again = core::parse_composed_identifier(canonical);
        OMBRELIX_FUZZ_CHECK(again.ok() && again->text() == canonical);
    }
    (void)core::parse_composed_identifier_pattern(text);
    (void)core::parse_composed_identifier_mapping(text);
    static const fields::MetricRegistry registry;
    if (const auto field = fields::SimulationField::parse(registry.registry(), text); field.ok()) {
        fuzz::check_json_round_trip(field.value());
        fuzz::check_msgpack_round_trip(field.value());
    }
    return 0;
}
