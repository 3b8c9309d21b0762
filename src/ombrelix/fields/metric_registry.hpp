#pragma once
// The field-parser registry as the rest of the system holds it (the shared state's member `registry`):
// a new one knows the global fields, the pseudo-protocol "common" (the market spot of a pair) and the
// pseudo-protocol "all" (an actor's fields over every protocol). Both names are reserved.
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/fields/simulator_registry.hpp"

namespace ombrelix::fields {

class MetricRegistry {
public:
    // Base parser GlobalFieldParser; no actor; "all" (protocol: EmptyFieldParser, actor:
    // ActorAnyProtocolFieldParser) and "common" (protocol: CommonFieldParser, actor: EmptyFieldParser), both
    // whitelists empty until set-up extends them.
    MetricRegistry();
    explicit MetricRegistry(SimulatorRegistry registry) : registry_(std::move(registry)) {}

    const SimulatorRegistry& registry() const noexcept { return registry_; }
    SimulatorRegistry& registry() noexcept { return registry_; }

    // MetricRegistry(SimulatorRegistry { .. }).
    std::string debug_text() const { return "MetricRegistry(" + registry_.debug_text() + ")"; }

private:
    SimulatorRegistry registry_;
};

// Stored form: that of the registry it wraps.
inline record::Status record_read(record::Reader& r, MetricRegistry& out) { return record_read(r, out.registry()); }
inline void record_write(record::Writer& w, const MetricRegistry& value) { record_write(w, value.registry()); }

// Refuses the names "all" and "common" (exact bytes) with "Cannot add <what> with reserved word '<name>'".
Result<void, Error> check_reserved_word(std::string_view name, std::string_view what);

}  // namespace ombrelix::fields
