#pragma once
// The engine's four open families, each read and written through its registry of type tags as the
// one-entry map {tag: the member's own form}: TxGenerator, Protocol, ProtocolState and TxRequestPayload.
// This layer registers its own members (Actor, CoreObservables, EmptyState, UniswapV3State, GenericPayload); the
// members of higher layers join through register_*_type from config::register_builtin_families (and the
// bindings' own from theirs) at start-up, before anything is read: a registration after a family's first read
// is an internal fault.
#include <memory>
#include <string_view>

#include "ombrelix/core/clone_ptr.hpp"
#include "ombrelix/fields/type_registry.hpp"
#include "ombrelix/simulator/protocol.hpp"
#include "ombrelix/simulator/protocol_state.hpp"
#include "ombrelix/simulator/tx_generator.hpp"
#include "ombrelix/simulator/tx_request_payload.hpp"

namespace ombrelix::simulator {

using TxGeneratorTypes = fields::TypeRegistry<std::unique_ptr<TxGenerator>>;
using ProtocolTypes = fields::TypeRegistry<std::unique_ptr<Protocol>>;
using ProtocolStateTypes = fields::TypeRegistry<std::unique_ptr<ProtocolState>>;
using TxRequestPayloadTypes = fields::TypeRegistry<std::unique_ptr<TxRequestPayload>>;

const TxGeneratorTypes& tx_generator_types();
const ProtocolTypes& protocol_types();
const ProtocolStateTypes& protocol_state_types();
const TxRequestPayloadTypes& tx_request_payload_types();

void register_tx_generator_type(std::string_view tag, TxGeneratorTypes::ReadFn read);
void register_protocol_type(std::string_view tag, ProtocolTypes::ReadFn read);
void register_protocol_state_type(std::string_view tag, ProtocolStateTypes::ReadFn read);
void register_tx_request_payload_type(std::string_view tag, TxRequestPayloadTypes::ReadFn read);

// Readers of members whose type joins its family through the engine's adaptors.
template <class S>
Result<std::unique_ptr<ProtocolState>, record::ReadError> read_protocol_state(record::Reader& r) {
    S state{};
    OMBRELIX_TRY(record::Codec<S>::read(r, state));
    return make_protocol_state(std::move(state));
}
template <class P>
Result<std::unique_ptr<TxRequestPayload>, record::ReadError> read_payload(record::Reader& r) {
    return make_payload(OMBRELIX_TRY(record::read_new<P>(r)));
}

// The tagged form of a family whose members give their type_tag() and write_record(w), read through the
// registry `types()` gives: the codec of a record field holding a member.
template <class Member, const fields::TypeRegistry<std::unique_ptr<Member>>& (*types)()>
struct TaggedForm {
    static record::Status read(record::Reader& r, std::unique_ptr<Member>& out) {
        out = OMBRELIX_TRY(types().read(r));
        return {};
    }
    static void write(record::Writer& w, const std::unique_ptr<Member>& member) {
        OMBRELIX_CHECK(member != nullptr, "writing a missing member of an open family");
        fields::TypeRegistry<std::unique_ptr<Member>>::write(w, member->type_tag(),
                                                             [&](record::Writer& out) { member->write_record(out); });
    }
    static record::Status read(record::Reader& r, core::ClonePtr<Member>& out) { return read(r, out.owned()); }
    static void write(record::Writer& w, const core::ClonePtr<Member>& member) { write(w, member.owned()); }
};

using TaggedTxGenerator = TaggedForm<TxGenerator, &tx_generator_types>;
using TaggedProtocol = TaggedForm<Protocol, &protocol_types>;
using TaggedProtocolState = TaggedForm<ProtocolState, &protocol_state_types>;
using TaggedPayload = TaggedForm<TxRequestPayload, &tx_request_payload_types>;

}  // namespace ombrelix::simulator
