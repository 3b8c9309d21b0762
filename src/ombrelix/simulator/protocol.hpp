#pragma once
// A protocol that executes transaction requests against the shared state: the native Uniswap V3 pool, or
// a protocol written in Python. Held behind this interface in the shared state under its id, beside its
// state in the protocol states.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/simulator/protocol_state.hpp"
#include "ombrelix/simulator/tx_request.hpp"

namespace ombrelix::simulator {

class Observable;
class SharedStateCtx;
struct SimulationTime;

class Protocol {
public:
    virtual ~Protocol() = default;

    virtual std::unique_ptr<Protocol> clone() const = 0;
    // The protocol as an observable, when it publishes observables.
    virtual const Observable* as_observable() const { return nullptr; }
    virtual Observable* as_observable() { return nullptr; }
    virtual std::string debug_text() const = 0;
    // The protocol's own form (what the tagged form holds under the tag).
    virtual void write_record(record::Writer& w) const = 0;
    virtual std::string_view type_tag() const = 0;

    // The key of the protocol and of its state in the shared state.
    virtual const core::IdentifierOrAddr& id() const = 0;
    // The state the protocol starts from.
    virtual std::unique_ptr<ProtocolState> new_state() const = 0;
    // Whether `state`, found under the protocol's id in a saved document, is one the protocol can run on: of
    // the type of its new_state(), and agreeing with the protocol on what both hold. The error says what
    // differs. By default the type alone, compared with a new state.
    virtual Result<void, Error> check_state(const ProtocolState& state) const;
    // A request for this protocol from free-form arguments, or the reader's error.
    virtual Result<TxRequest, Error> build_tx_payload(core::SharedStr source, const core::EthAddr& sender,
                                                      const record::Value& args) const = 0;
    // Executes one request at `block`, changing the shared state only through `ctx`; an error makes the
    // caller undo every change recorded there.
    virtual Result<void, Error> execute_tx(const SimulationTime& time, std::uint64_t block, SharedStateCtx& ctx,
                                           TxRequest&& request) const = 0;
    // Whether `request`, once it ran, acted for its sender by the protocol's own rules: moved the tokens of the
    // sender's wallet, or of nobody's when the sender has none. The native pool's actions do, unless they name
    // another account to act for. A Python protocol's own code decides whom a request concerns: false.
    virtual bool acted_for_sender(const TxRequest& /*request*/) const { return false; }
};

// check_state's refusal of a state of another type: "type <state's tag>, expected <expected>".
Error state_type_mismatch(const ProtocolState& state, std::string_view expected);

}  // namespace ombrelix::simulator
