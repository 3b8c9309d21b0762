// Condition texts of event actions: a parse gives a tree or an error placed inside the text; a tree that
// type-checks (against a new registry: the global fields and the pseudo-protocols) is collected and
// evaluated at a synthetic block without recorded values, and nothing crashes whatever the nesting.
#include <cstdint>

#include "fuzz_check.hpp"
#include "ombrelix/expr/collect_fields.hpp"
#include "ombrelix/expr/condition.hpp"
#include "ombrelix/expr/evaluation.hpp"
#include "ombrelix/expr/grammar.hpp"
#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/simulator/simulation_block_provider.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulation_time.hpp"

using namespace ombrelix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    const auto parsed = expr::parse_condition(text);
    if (!parsed.ok()) {
        OMBRELIX_FUZZ_CHECK(parsed.error().location.offset <= text.size());
        OMBRELIX_FUZZ_CHECK(parsed.error().expected.empty() != parsed.error().failure.empty());
        return 0;
    }
    OMBRELIX_FUZZ_CHECK(!parsed->debug_text().empty());

    static const fields::MetricRegistry registry;
    static const expr::SealedParameters sealed =
        expr::SealedParameters::seal({}, registry.registry(), simulator::kSyntheticGenesisTime);
    const auto condition = expr::Condition::create(text, sealed);
    if (!condition.ok()) return 0;
    OMBRELIX_FUZZ_CHECK(expr::collect_fields(condition.value(), sealed).ok());
    static const simulator::SimulationTime time = simulator::SimulationTime::make(0, 1000);
    const simulator::SimulationClock clock(time, 100);
    const expr::MetricHistory history;
    (void)expr::evaluate(condition.value(), sealed, {clock, registry.registry(), history});
    return 0;
}
