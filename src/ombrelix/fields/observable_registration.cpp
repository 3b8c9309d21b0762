/*
 * Gives protocol entries and registrations deep copies and debug text, and folds a registration
 * into a SimulatorRegistry. Applying finds the two built-in parsers by kind through find_parser,
 * so both must still be registered when a registration is applied. Every step returns on its first
 * failure through OMBRELIX_TRY, leaving earlier steps in place.
 */
#include "ombrelix/fields/observable_registration.hpp"

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"

namespace ombrelix::fields {
namespace {

// A parser's debug text as it stands (parsers write their own).
struct ParserDebug {
    // Holds a reference, so it lives only for the one write_debug call of the parser it prints.
    const FieldParser& parser;
    void write_debug(core::DebugFormatter& f) const { f.write(core::DebugRaw{parser.debug_text()}); }
};

// Converts every text or none: the first invalid symbol ends it with that symbol's error text.
Result<std::vector<core::TokenSymbol>, Error> token_symbols(const std::vector<std::string>& texts) {
    std::vector<core::TokenSymbol> symbols;
    symbols.reserve(texts.size());
    for (const std::string& text : texts) {
        auto symbol = core::TokenSymbol::create(text);
        if (!symbol.ok()) return err(Error(symbol.error().text()));
        symbols.push_back(std::move(symbol).value());
    }
    return symbols;
}

}  // namespace

// Deep copy through clone, so copy and original never share a parser; the source must hold both
// parsers, since a moved-from entry's pointers are null.
ProtocolEntry::ProtocolEntry(const ProtocolEntry& other)
    : name(other.name), protocol_parser(other.protocol_parser->clone()), agent_parser(other.agent_parser->clone()) {}

ProtocolEntry& ProtocolEntry::operator=(const ProtocolEntry& other) {
    // Builds a full copy first and then move-assigns it, so a throwing clone leaves *this
    // unchanged.
    if (this != &other) *this = ProtocolEntry(other);
    return *this;
}

std::string ProtocolEntry::debug_text() const { return core::debug_string(*this); }

void ProtocolEntry::write_debug(core::DebugFormatter& f) const {
    f.record("ProtocolEntry")
        .field("name", name)
        .field("protocol_parser", ParserDebug{*protocol_parser})
        .field("agent_parser", ParserDebug{*agent_parser})
        .finish();
}

std::string ObservableRegistration::debug_text() const { return core::debug_string(*this); }

void ObservableRegistration::write_debug(core::DebugFormatter& f) const {
    f.record("ObservableRegistration")
        .field("common_tokens", core::debug_list(common_tokens))
        .field("agent_ids", core::debug_list(agent_ids))
        .field("protocol_entries", core::debug_list(protocol_entries))
        .finish();
}

Result<void, Error> apply_observable_registration(SimulatorRegistry& registry, ObservableRegistration registration) {
    for (const std::string& actor : registration.agent_ids) OMBRELIX_TRY(registry.add_actor(actor));

    auto* actor_any = registry.find_parser<ActorAnyProtocolFieldParser>();
    if (actor_any == nullptr) return err(Error("ActorAnyProtocolFieldParser cannot be missing, big bug happened"));
    // All symbols are converted before either whitelist changes, so one invalid symbol leaves both
    // whitelists as they were.
    const std::vector<core::TokenSymbol> tokens = OMBRELIX_TRY(token_symbols(registration.common_tokens));
    // The same token list goes into both whitelists, so tokens added here are accepted by "all"
    // and "common" alike.
    actor_any->whitelist().extend_unique(tokens);
    auto* common = registry.find_parser<CommonFieldParser>();
    if (common == nullptr) return err(Error("CommonFieldParser cannot be missing, big bug happened"));
    common->whitelist().extend_unique(tokens);

    // Entries are taken by reference so their parsers can be moved into the registry;
    // `registration` is a by-value parameter, so only the local copy is emptied.
    for (ProtocolEntry& entry : registration.protocol_entries) {
        // The reserved check is made here rather than inside add_protocol, since new_registry
        // registers these same names through add_protocol.
        OMBRELIX_TRY(check_reserved_word(entry.name, entry.name + " protocol"));
        OMBRELIX_TRY(
            registry.add_protocol(entry.name, std::move(entry.protocol_parser), std::move(entry.agent_parser)));
    }
    return {};
}

}  // namespace ombrelix::fields
