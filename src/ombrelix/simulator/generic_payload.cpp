/*
 * Reads and writes a named action with ordered JSON arguments. ArgsForm handles the args map for
 * the record description. into_json_value rebuilds the same shape as a Value by moving arguments
 * out. debug_text shows the payload for messages.
 */
#include "ombrelix/simulator/generic_payload.hpp"

#include "ombrelix/record/forms.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::simulator {
namespace {

struct ArgsForm {
    static record::Status read(record::Reader& r, PayloadArgs& out) {
        // The depth is saved before the map opens so that any error inside is reported by r.fail
        // at the map's level.
        const std::size_t level = r.depth();
        OMBRELIX_TRY(record::begin_map(r, "a map"));
        // The lambda lets the first failing key or value leave the loop by OMBRELIX_TRY and still
        // be wrapped once below.
        auto entries = [&]() -> record::Status {
            while (OMBRELIX_TRY(r.next_entry())) {
                // A key that is not a valid identifier fails the whole payload.
                core::Identifier key = OMBRELIX_TRY(record::read_new<core::Identifier>(r));
                record::Value value;
                OMBRELIX_TRY(record::JsonValueForm::read(r, value));
                out.set(std::move(key), std::move(value));
            }
            return {};
        };
        record::Status status = entries();
        if (!status) return err(r.fail(std::move(status).error(), level));
        return {};
    }
    static void write(record::Writer& w, const PayloadArgs& args) {
        // The map size is declared up front, then each key is written as a plain string.
        w.begin_map(args.entries.size());
        for (const auto& [key, value] : args.entries) {
            w.str(key.text());
            record::JsonValueForm::write(w, value);
        }
        w.end_map();
    }
};

}  // namespace

record::Value GenericPayload::into_json_value() && {
    record::Value arguments = record::Value::map();
    // Reserves two children per entry, one key and one value.
    arguments.children().reserve(2 * args.entries.size());
    for (auto& [key, value] : args.entries)
        arguments.push_entry(record::Value::str(std::string(key.text())), std::move(value));
    // The moved-from values are dropped, leaving the payload with no arguments.
    args.entries.clear();
    record::Value out = record::Value::map();
    out.push_entry(record::Value::str("name"), record::Value::str(std::string(name.text())));
    out.push_entry(record::Value::str("args"), std::move(arguments));
    return out;
}

std::string GenericPayload::debug_text() const {
    std::string out = "GenericPayload { name: " + name.debug_text() + ", args: {";
    bool first = true;
    for (const auto& [key, value] : args.entries) {
        const auto json = record::to_json(value);
        // A value that fails to serialise shows its error text in its place instead of aborting
        // the dump.
        out += (first ? "" : ", ") + key.debug_text() + ": " + (json.ok() ? json.value() : json.error().text());
        first = false;
    }
    return out + "} }";
}

const record::RecordDesc& describe(record::Tag<GenericPayload>) {
    using T = GenericPayload;
    // Written in this order: name, then args.
    static const auto desc = record::RecordBuilder<T>("GenericPayload")
                                 .field("name", &T::name)
                                 .field("args", &T::args, record::with<ArgsForm>)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
