#pragma once
// The field-parser registry: which parser reads which field name, and the canonical text of a field. One
// base parser for one-part names, one entry (protocol parser, actor parser) per protocol or pseudo-protocol
// for two- and three-part names, and the actors whose fields may be named. Built at simulator set-up and
// only read afterwards.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/clone_ptr.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/fields/field_parser.hpp"
#include "ombrelix/fields/registry_error.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::fields {

// Copies own their parsers (core::ClonePtr: each parser's clone).
struct ProtocolRegistryEntry {
    core::ClonePtr<FieldParser> actor;     // three-part names: an actor's fields on the protocol
    core::ClonePtr<FieldParser> protocol;  // two-part names: the protocol's own fields

    ProtocolRegistryEntry(std::unique_ptr<FieldParser> actor_parser, std::unique_ptr<FieldParser> protocol_parser)
        : actor(std::move(actor_parser)), protocol(std::move(protocol_parser)) {}

    // ProtocolRegistryEntry { actor: .., protocol: .. }.
    std::string debug_text() const;
};

class SimulatorRegistry {
public:
    using Entry = std::pair<core::IdentifierOrAddr, ProtocolRegistryEntry>;

    // A registry with this base parser, no actor and no protocol entry.
    explicit SimulatorRegistry(std::unique_ptr<FieldParser> base_parser);
    // The same with a GlobalFieldParser (also what readers fill in).
    SimulatorRegistry();

    // The name becomes the protocol key (an address when it begins "0x", else an identifier). A name that
    // does not convert, or a key already present, fails and leaves the registry unchanged.
    Result<void, Error> add_protocol(std::string_view name, std::unique_ptr<FieldParser> protocol_parser,
                                     std::unique_ptr<FieldParser> actor_parser);
    Result<void, Error> add_actor(std::string_view name);

    // The known actor whose text is exactly `name`.
    Result<core::Identifier, RegistryError> find_actor(std::string_view name) const;
    // The entry whose key equals `name` read as a protocol key (addresses in any letter case). Every
    // failure, a text that is no valid key included, is UnknownProtocol.
    Result<const Entry*, RegistryError> find_protocol(std::string_view name) const;
    const Entry* find_protocol(const core::IdentifierOrAddr& key) const noexcept;

    // The fields in order, or "Failed to parse metric '<text>': <failure>" for the first failure.
    Result<std::vector<SimulationField>, Error> parse_all(std::span<const std::string> texts) const;
    // [actor "."] [protocol "."] metric text, written by the parser of the field's entry. A field whose
    // protocol has no entry here (one read from a stored form) fails with "Unknown protocol <key>".
    Result<std::string, Error> metric_name(const SimulationField& field) const;

    // The first parser of kind P among the entries (each entry's protocol parser, then its actor parser).
    template <class P>
    P* find_parser() noexcept {
        return const_cast<P*>(std::as_const(*this).template find_parser<P>());
    }
    template <class P>
    const P* find_parser() const noexcept {
        for (const auto& [key, entry] : entries_) {
            if (const auto* p = entry.protocol->template as<P>()) return p;
            if (const auto* p = entry.actor->template as<P>()) return p;
        }
        return nullptr;
    }

    const FieldParser& base_parser() const noexcept { return *base_parser_; }
    const std::vector<core::Identifier>& actors() const noexcept { return actors_->list; }
    const std::vector<Entry>& entries() const noexcept { return entries_; }

    // SimulatorRegistry { base_parser: .., actors: {..}, parsers: {key: ProtocolRegistryEntry { .. }, ..} }.
    std::string debug_text() const;

private:
    struct Actors {
        std::vector<core::Identifier> list;                  // in order of addition
        std::unordered_map<std::string, std::size_t> index;  // text -> position in list
    };

    // The first entry whose key is not below `key`.
    std::vector<Entry>::const_iterator entry_place(const core::IdentifierOrAddr& key) const;

    core::ClonePtr<FieldParser> base_parser_;
    // Set up once and only read afterwards, so that copies (a simulator's every fork) share them; adding an
    // actor to a registry whose actors are shared gives it its own first.
    std::shared_ptr<Actors> actors_;
    // In the order of their keys, whatever the order of addition: a registry read from any document holds them
    // as the one written did. Found by bisection; a run has a handful.
    std::vector<Entry> entries_;
};

// Stored form: {"base_parser": parser, "actors": [..], "parsers": {key: {"actor": parser, "protocol": parser}}},
// each parser in its type-tag envelope; also read from the sequence of the three members. Reading adds
// actors and protocols as set-up does, so a repeated actor or key fails as it would there.
record::Status record_read(record::Reader& r, SimulatorRegistry& out);
void record_write(record::Writer& w, const SimulatorRegistry& value);

}  // namespace ombrelix::fields
