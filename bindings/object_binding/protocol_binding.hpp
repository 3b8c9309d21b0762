#pragma once
// A protocol written in Python, as the engine holds it: the object with its methods `build_tx_payload`,
// `execute_tx` and `id` (and, when it has all of them, the observable methods), called by interned name
// with views lent for the call. It keeps no state in the shared state and receives only requests whose
// payload is a Python object. Saved as the record "ProtocolBinding" (the object pickled through dill).
#include <memory>
#include <string>

#include "bindings/payload/held_object.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/protocol.hpp"

namespace ombrelix::bindings {

struct ProtocolBindingFields {
    HeldObject inner;
    core::IdentifierOrAddr id;
    bool is_observable = false;
};
const record::RecordDesc& describe(record::Tag<ProtocolBindingFields>);

class ProtocolBinding final : public simulator::Protocol, public simulator::Observable {
public:
    explicit ProtocolBinding(ProtocolBindingFields fields) : fields_(std::move(fields)) {}

    const ProtocolBindingFields& fields() const noexcept { return fields_; }

    // A new reference to the same Python object (taken under the interpreter lock).
    std::unique_ptr<simulator::Protocol> clone() const override { return std::make_unique<ProtocolBinding>(*this); }
    const simulator::Observable* as_observable() const override { return fields_.is_observable ? this : nullptr; }
    simulator::Observable* as_observable() override { return fields_.is_observable ? this : nullptr; }
    // ProtocolBinding { inner: Py(0x..), id: Identifier(..), is_observable: false }.
    std::string debug_text() const override;
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }
    const core::IdentifierOrAddr& id() const override { return fields_.id; }
    // EmptyState.
    std::unique_ptr<simulator::ProtocolState> new_state() const override;
    // build_tx_payload(source, sender, args) -> an object with the five attributes of a request.
    Result<simulator::TxRequest, Error> build_tx_payload(core::SharedStr source, const core::EthAddr& sender,
                                                         const record::Value& args) const override;
    // execute_tx(clock, revertible shared state, request); the result is not read. A request whose payload
    // is no Python object fails without a call (DownCastPayloadError).
    Result<void, Error> execute_tx(const simulator::SimulationTime& time, std::uint64_t block,
                                   simulator::SharedStateCtx& ctx, simulator::TxRequest&& request) const override;

    Result<std::optional<fields::ObservableRegistration>, Error> registration() const override;
    Result<fields::ObservableDescription, Error> describe(const fields::SimulatorRegistry& registry) const override;
    Result<simulator::ObservedValues, Error> observe(std::optional<std::span<const fields::SimulationField>> requested,
                                                     const simulator::SimulationTime& time, std::uint64_t block,
                                                     const simulator::SharedStateRef& shared) const override;

    static constexpr std::string_view kTypeTag = "ProtocolBinding";

private:
    ProtocolBindingFields fields_;
};

Result<std::unique_ptr<simulator::Protocol>, record::ReadError> read_protocol_binding(record::Reader& r);

}  // namespace ombrelix::bindings
