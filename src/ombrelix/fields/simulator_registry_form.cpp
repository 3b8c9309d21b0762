// The stored form of the field-parser registry, part of the simulator's stored state.
#include <memory>
#include <utility>
#include <vector>

#include "ombrelix/fields/field_types.hpp"
#include "ombrelix/fields/simulator_registry.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::fields {
namespace {

// Parsers are read and written through TaggedParser, the type-tag envelope that names each
// parser's concrete type.
constexpr auto tagged = record::with<TaggedParser>;

// The parsers are held by unique_ptr because add_protocol takes ownership of them when the
// registry is rebuilt.
struct EntryForm {
    std::unique_ptr<FieldParser> actor;
    std::unique_ptr<FieldParser> protocol;
};
const record::RecordDesc& describe(record::Tag<EntryForm>) {
    static const auto desc = record::RecordBuilder<EntryForm>("ProtocolRegistryEntry")
                                 .field("actor", &EntryForm::actor, tagged)
                                 .field("protocol", &EntryForm::protocol, tagged)
                                 .build();
    return desc;
}

// The entries as a map from the protocol key's text, in the registry's order.
using Entries = std::vector<std::pair<core::IdentifierOrAddr, EntryForm>>;
struct EntriesForm {
    static record::Status read(record::Reader& r, Entries& out) {
        const std::size_t level = r.depth();
        OMBRELIX_TRY(record::begin_map(r, "a map"));
        for (;;) {
            // next_entry yields an error, false at the end of the map, or true when another
            // key-value pair follows.
            auto more = r.next_entry();
            if (!more) return err(r.fail(std::move(more).error(), level));
            if (!*more) return {};
            // The key is read as an IdentifierOrAddr, so a key text that does not convert fails
            // here, inside the map.
            auto key = record::read_new<core::IdentifierOrAddr>(r);
            if (!key) return err(r.fail(std::move(key).error(), level));
            auto entry = record::read_new<EntryForm>(r);
            if (!entry) return err(r.fail(std::move(entry).error(), level));
            // Entries are kept in document order with no duplicate check; add_protocol later sorts
            // them by key and rejects repeats.
            out.emplace_back(std::move(*key), std::move(*entry));
        }
    }
    static void write(record::Writer& w, const Entries& entries) {
        w.begin_map(entries.size());
        for (const auto& [key, entry] : entries) {
            // Each key is written as its text, which read_new<IdentifierOrAddr> converts back on
            // reading.
            w.str(key.text());
            record::Codec<EntryForm>::write(w, entry);
        }
        w.end_map();
    }
};

struct RegistryForm {
    std::unique_ptr<FieldParser> base_parser;
    std::vector<core::Identifier> actors;
    Entries parsers;
};
const record::RecordDesc& describe(record::Tag<RegistryForm>) {
    static const auto desc = record::RecordBuilder<RegistryForm>("SimulatorRegistry")
                                 .field("base_parser", &RegistryForm::base_parser, tagged)
                                 .field("actors", &RegistryForm::actors)
                                 .field("parsers", &RegistryForm::parsers, record::with<EntriesForm>)
                                 .build();
    return desc;
}

}  // namespace

record::Status record_read(record::Reader& r, SimulatorRegistry& out) {
    RegistryForm form;
    OMBRELIX_TRY(record::Codec<RegistryForm>::read(r, form));
    // A fresh registry is built and assigned to out only after every actor and protocol has been
    // added, so a failed read leaves out unchanged.
    SimulatorRegistry registry(std::move(form.base_parser));
    for (const auto& actor : form.actors) {
        auto added = registry.add_actor(actor.text());
        // A set-up failure, such as a repeated actor, becomes a reader error carrying the same
        // message.
        if (!added.ok()) return err(r.error(added.error().message()));
    }
    for (auto& [key, entry] : form.parsers) {
        // add_protocol takes the protocol parser before the actor parser, the reverse of
        // EntryForm's member order.
        auto added = registry.add_protocol(key.text(), std::move(entry.protocol), std::move(entry.actor));
        if (!added.ok()) return err(r.error(added.error().message()));
    }
    out = std::move(registry);
    return {};
}

void record_write(record::Writer& w, const SimulatorRegistry& value) {
    // The parsers are cloned because the form owns them through unique_ptr while the registry
    // keeps its own; the actor list is copied.
    RegistryForm form{value.base_parser().clone(), value.actors(), {}};
    form.parsers.reserve(value.entries().size());
    for (const auto& [key, entry] : value.entries()) {
        // entries() is already in key order, so the map is written sorted by key.
        form.parsers.emplace_back(key, EntryForm{entry.actor->clone(), entry.protocol->clone()});
    }
    record::Codec<RegistryForm>::write(w, form);
}

}  // namespace ombrelix::fields
