#include "ombrelix/simulator/generic_payload.hpp"

#include <algorithm>

#include "ombrelix/record/record.hpp"

namespace ombrelix::simulator {
namespace {

struct ArgsForm {
    static record::Status read(record::Reader& r, PayloadArgs& out) {
        const std::size_t level = r.depth();
        OMBRELIX_TRY(record::begin_map(r, "a map"));
        auto entries = [&]() -> record::Status {
            while (OMBRELIX_TRY(r.next_entry())) {
                core::SharedStr key;
                OMBRELIX_TRY(record::Codec<core::SharedStr>::read(r, key));
                record::Value value;
                OMBRELIX_TRY(record::Codec<record::Value>::read(r, value));
                out.set(std::move(key), std::move(value));
            }
            return {};
        };
        record::Status status = entries();
        if (!status) return err(r.fail(std::move(status).error(), level));
        return {};
    }
    static void write(record::Writer& w, const PayloadArgs& args) {
        w.begin_map(args.entries().size());
        for (const auto& [key, value] : args.entries()) {
            w.str(key.view());
            record::Codec<record::Value>::write(w, value);
        }
        w.end_map();
    }
};

}  // namespace

void PayloadArgs::set(core::SharedStr key, record::Value value) {
    const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    if (same != entries_.end()) {
        same->second = std::move(value);
    } else {
        entries_.emplace_back(std::move(key), std::move(value));
    }
}

const record::Value* PayloadArgs::find(std::string_view key) const {
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first.view() == key; });
    return found == entries_.end() ? nullptr : &found->second;
}

std::string GenericPayload::debug_text() const {
    std::string out = "GenericPayload { name: " + name.debug_text() + ", args: {";
    bool first = true;
    for (const auto& [key, value] : args.entries()) {
        out += (first ? "" : ", ") + key.debug_text() + ": " + record::to_json(value);
        first = false;
    }
    return out + "} }";
}

const record::RecordDesc& describe(record::Tag<GenericPayload>) {
    using T = GenericPayload;
    static const auto desc = record::RecordBuilder<T>("GenericPayload")
                                 .field("name", &T::name)
                                 .field("args", &T::args, record::with<ArgsForm>)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
