/*
 * Keeps the registry's parsers and actors and resolves field names through them. Protocol entries
 * sit in a vector sorted by key: add_protocol inserts at the lower_bound position, and
 * find_protocol bisects with the same comparison. Actors are a list plus a text-to-position index
 * behind a shared pointer, which is copied before a change when another registry shares it.
 * SimulationField::parse checks UTF-8, parses the composed identifier, then dispatches on the
 * number of components. metric_name goes the other way, rebuilding the text through the matching
 * entry's parser.
 */
#include "ombrelix/fields/simulator_registry.hpp"

#include <algorithm>

#include "ombrelix/fields/field_parse_error.hpp"
#include "ombrelix/fields/global_field_parser.hpp"
#include "ombrelix/record/utf8.hpp"

namespace ombrelix::fields {

std::string ProtocolRegistryEntry::debug_text() const {
    return "ProtocolRegistryEntry { actor: " + actor->debug_text() + ", protocol: " + protocol->debug_text() + " }";
}

// The actors start as a fresh, empty set owned by this registry alone.
SimulatorRegistry::SimulatorRegistry(std::unique_ptr<FieldParser> base_parser)
    : base_parser_(std::move(base_parser)), actors_(std::make_shared<Actors>()) {}

SimulatorRegistry::SimulatorRegistry() : SimulatorRegistry(std::make_unique<GlobalFieldParser>()) {}

Result<void, Error> SimulatorRegistry::add_protocol(std::string_view name, std::unique_ptr<FieldParser> protocol_parser,
                                                    std::unique_ptr<FieldParser> actor_parser) {
    // A name that does not convert fails with the conversion's error text, before anything is
    // changed.
    auto key = core::IdentifierOrAddr::create(name);
    if (!key.ok()) return err(Error(key.error().text()));
    // The lower_bound position serves as both the duplicate check and the insertion point.
    // Inserting there keeps entries_ sorted, because the new key lands after every smaller key and
    // before the first key that is not smaller.
    const auto place = entry_place(*key);
    if (place != entries_.end() && place->first == *key) {
        return err(RegistryInsertError(RegistryInsertError::ProtocolAlreadyExists{std::move(*key)}).to_error());
    }
    // ProtocolRegistryEntry takes the actor parser first, the reverse of this method's parameter
    // order.
    entries_.emplace(place, std::move(*key),
                     ProtocolRegistryEntry(std::move(actor_parser), std::move(protocol_parser)));
    return {};
}

Result<void, Error> SimulatorRegistry::add_actor(std::string_view name) {
    auto actor = core::Identifier::create(name);
    if (!actor.ok()) return err(Error(actor.error().text()));
    // The index is keyed by the identifier's text, so two names with the same text count as
    // duplicates.
    std::string text(actor->text());
    if (actors_->index.contains(text)) {
        return err(RegistryInsertError(RegistryInsertError::ActorAlreadyExists{std::move(*actor)}).to_error());
    }
    // When other registries still share this Actors, use_count is above 1 and this registry takes
    // its own copy before adding. That way the others never see the new actor.
    if (actors_.use_count() > 1) actors_ = std::make_shared<Actors>(*actors_);
    // The index stored is the list size before push_back, which is the new actor's position: with
    // two actors already present, the third gets 2.
    actors_->index.emplace(std::move(text), actors_->list.size());
    actors_->list.push_back(std::move(*actor));
    return {};
}

Result<core::Identifier, RegistryError> SimulatorRegistry::find_actor(std::string_view name) const {
    // Actors are looked up by their exact text; unlike protocol names, no conversion is applied.
    const auto found = actors_->index.find(std::string(name));
    if (found != actors_->index.end()) return actors_->list[found->second];
    return err(RegistryError(RegistryError::UnknownActor{std::string(name)}));
}

const SimulatorRegistry::Entry* SimulatorRegistry::find_protocol(const core::IdentifierOrAddr& key) const noexcept {
    const auto place = entry_place(key);
    // lower_bound only gives the first key that is not below; the equality check tells a real
    // match from a mere insertion point.
    return place != entries_.end() && place->first == key ? &*place : nullptr;
}

std::vector<SimulatorRegistry::Entry>::const_iterator SimulatorRegistry::entry_place(
    const core::IdentifierOrAddr& key) const {
    // This uses the keys' operator<, the same order add_protocol keeps on insert, so the search
    // relies on entries_ staying sorted.
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const Entry& entry, const core::IdentifierOrAddr& k) { return entry.first < k; });
}

Result<const SimulatorRegistry::Entry*, RegistryError> SimulatorRegistry::find_protocol(std::string_view name) const {
    auto key = core::IdentifierOrAddr::create(name);
    // A text that does not convert into a key is reported the same way as a missing key:
    // UnknownProtocol with the original text.
    const Entry* entry = key.ok() ? find_protocol(*key) : nullptr;
    if (entry == nullptr) return err(RegistryError(RegistryError::UnknownProtocol{std::string(name)}));
    return entry;
}

Result<SimulationField, RegistryError> SimulationField::from_composed_identifier(const SimulatorRegistry& registry,
                                                                                 const core::ComposedIdentifier& name) {
    const auto parse_error = [](Error e) { return RegistryError(RegistryError::ParseError{std::move(e)}); };
    const auto& parts = name.components;
    switch (parts.size()) {
        case 1: {
            auto field = registry.base_parser().parse(parts[0], name);
            if (!field.ok()) return err(parse_error(std::move(field).error()));
            return SimulationField(BaseField{std::move(*field)});
        }
        case 2: {
            // OMBRELIX_TRY passes a lookup failure such as UnknownProtocol back unchanged.
            const auto* entry = OMBRELIX_TRY(registry.find_protocol(parts[0]));
            auto field = entry->second.protocol->parse(parts[1], name);
            if (!field.ok()) return err(parse_error(std::move(field).error()));
            return SimulationField(ProtocolField{std::move(*field), entry->first});
        }
        case 3: {
            // Because the actor is resolved first, "trader.pool.volume" with neither name known
            // fails with UnknownActor.
            auto actor = OMBRELIX_TRY(registry.find_actor(parts[0]));
            const auto* entry = OMBRELIX_TRY(registry.find_protocol(parts[1]));
            auto field = entry->second.actor->parse(parts[2], name);
            if (!field.ok()) return err(parse_error(std::move(field).error()));
            return SimulationField(ActorProtocolField{std::move(*field), entry->first, std::move(actor)});
        }
        // Names with zero components or more than three land here.
        default: return err(RegistryError(RegistryError::InvalidIdentifier{name.text()}));
    }
}

Result<SimulationField, Error> SimulationField::parse(const SimulatorRegistry& registry, std::string_view text) {
    // Quoted options hold any bytes, but a field's stored form is text: refuse what could not be read back.
    if (record::Utf8Fault fault; !record::valid_utf8(text, &fault)) {
        auto error =
            FieldParseError::make(FieldParseError::Kind::InvalidSyntax, record::lossy_utf8(text), fault.text());
        std::string message = error.text();
        return err(Error::from_source(std::move(error), std::move(message)));
    }
    // The text reaches this point only as valid UTF-8.
    auto name = core::parse_composed_identifier(text);
    // A grammar failure is passed on by its text alone.
    if (!name.ok()) return err(Error(name.error().text()));
    auto field = from_composed_identifier(registry, *name);
    if (!field.ok()) return err(field.error().to_error());
    return std::move(*field);
}

Result<std::vector<SimulationField>, Error> SimulatorRegistry::parse_all(std::span<const std::string> texts) const {
    std::vector<SimulationField> fields;
    fields.reserve(texts.size());
    for (const auto& text : texts) {
        auto field = SimulationField::parse(*this, text);
        // Parsing stops at the first failure, and the fields already parsed are dropped.
        if (!field.ok()) return err(Error("Failed to parse metric '" + text + "': " + field.error().message()));
        fields.push_back(std::move(*field));
    }
    return fields;
}

Result<std::string, Error> SimulatorRegistry::metric_name(const SimulationField& field) const {
    const auto* key = field.protocol();
    // A field with no protocol is a BaseField, and the base parser produces its whole text.
    if (key == nullptr) return base_parser_->metric_text(field.field().object());

    const Entry* entry = find_protocol(*key);
    if (entry == nullptr)
        return err(RegistryError(RegistryError::UnknownProtocol{std::string(key->text())}).to_error());
    std::string out;
    if (const auto* actor = field.actor()) {
        // For example, actor "trader" with key "pool" gives "trader.pool.", and the actor parser
        // then appends the metric text.
        out += actor->text();
        out += '.';
        out += entry->first.text();
        out += '.';
        // If the parser fails, its error is returned and the partial text is dropped.
        OMBRELIX_TRY(entry->second.actor->write_metric_text(field.field().object(), out));
    } else {
        out += entry->first.text();
        out += '.';
        OMBRELIX_TRY(entry->second.protocol->write_metric_text(field.field().object(), out));
    }
    return out;
}

std::string SimulatorRegistry::debug_text() const {
    std::string out = "SimulatorRegistry { base_parser: " + base_parser_->debug_text() + ", actors: {";
    // Actors are listed in order of addition, and entries in key order.
    for (std::size_t i = 0; i < actors_->list.size(); ++i) {
        if (i != 0) out += ", ";
        out += actors_->list[i].debug_text();
    }
    out += "}, parsers: {";
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i != 0) out += ", ";
        out += entries_[i].first.debug_text() + ": " + entries_[i].second.debug_text();
    }
    out += "} }";
    return out;
}

}  // namespace ombrelix::fields
