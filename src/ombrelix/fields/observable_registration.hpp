#pragma once
// What a source of observables (a protocol or a transaction generator) tells the field-parser registry
// while a simulator is set up: tokens for the built-in whitelists, actors, and protocols with their two
// field parsers. `apply_observable_registration` folds one registration into a registry.
#include <memory>
#include <string>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/fields/field_parser.hpp"
#include "ombrelix/fields/simulator_registry.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::fields {

struct ProtocolEntry {
    std::string name;  // read as an IdentifierOrAddr when registered; "all" and "common" are reserved
    std::unique_ptr<FieldParser> protocol_parser;
    std::unique_ptr<FieldParser> agent_parser;

    ProtocolEntry(std::string name, std::unique_ptr<FieldParser> protocol, std::unique_ptr<FieldParser> agent)
        : name(std::move(name)), protocol_parser(std::move(protocol)), agent_parser(std::move(agent)) {}
    // Copies own their parsers.
    ProtocolEntry(const ProtocolEntry& other);
    ProtocolEntry& operator=(const ProtocolEntry& other);
    ProtocolEntry(ProtocolEntry&&) noexcept = default;
    ProtocolEntry& operator=(ProtocolEntry&&) noexcept = default;

    // ProtocolEntry { name: "pool_a", protocol_parser: UniswapV3Parser { .. }, agent_parser: .. }.
    std::string debug_text() const;
    void write_debug(core::DebugFormatter& f) const;
};

struct ObservableRegistration {
    std::vector<std::string> common_tokens;  // symbols for the whitelists of "all" and "common"
    std::vector<std::string> agent_ids;      // actor names
    std::vector<ProtocolEntry> protocol_entries;

    // ObservableRegistration { common_tokens: [..], agent_ids: [..], protocol_entries: [..] }.
    std::string debug_text() const;
    void write_debug(core::DebugFormatter& f) const;
};

// Applies `registration` to `registry`, in this order: each agent id as an actor; `common_tokens` appended
// (each once, each a valid token symbol) to the whitelists of the ActorAnyProtocolFieldParser and then of
// the CommonFieldParser; each protocol entry under its name, the reserved names refused with "Cannot add
// <name> protocol with reserved word '<name>'". The first failure ends it; what was applied before stays
// (the set-up drops the registry on failure).
Result<void, Error> apply_observable_registration(SimulatorRegistry& registry, ObservableRegistration registration);

}  // namespace ombrelix::fields
