#include "ombrelix/simulator/shared_state.hpp"

#include "ombrelix/util/eip55.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::simulator {

void SharedState::add_protocol(std::unique_ptr<Protocol> protocol) {
    const core::IdentifierOrAddr id = protocol->id();
    protocol_states.insert_or_assign(id, protocol->new_state());
    protocols.insert_or_assign(id, std::move(protocol));
}

const ProtocolState& SharedState::get_protocol(const Protocol& protocol) const {
    return protocol_state(protocol_states, protocol.id());
}

Result<void, Error> SharedState::execute_transaction(const SimulationTime& time, std::uint64_t block,
                                                     TxRequest&& request) {
    // The checkpoint: the two logs, empty. Committing empties them; failing replays them backwards.
    OMBRELIX_CHECK(!in_transaction_, "transactions do not nest");
    in_transaction_ = true;
    struct CloseOnExit {
        SharedState& shared;
        ~CloseOnExit() {
            shared.address_book_log_.commit();
            shared.protocol_states_log_.commit();
            shared.in_transaction_ = false;
        }
    } close{*this};
    const core::EthAddr sender = request.sender;
    const core::IdentifierOrAddr protocol_id = request.protocol;

    Result<void, Error> outcome;
    {
        SharedStateCtx ctx(*this, address_book_log_, protocol_states_log_);
        const auto protocol = protocols.find(protocol_id);
        if (protocol == protocols.end()) {
            outcome = err(Error("Transaction created by " + std::string(request.source.view()) +
                                " requested protocol " + std::string(protocol_id.text()) + " that doesn't exist"));
        } else {
            OMBRELIX_DEBUG("simulator::simulator", "Execute: {}", request.debug_text());
            outcome = protocol->second->execute_tx(time, block, ctx, std::move(request));
            if (!outcome.ok()) {
                outcome = err(
                    std::move(outcome).error().context("Skipping transaction from " + util::eip55_text(sender) + "@" +
                                                       std::string(protocol_id.text()) + " (state divergence)"));
            }
        }
    }
    if (outcome.ok()) return outcome;

    OMBRELIX_ERROR("simulator::shared_state", "Error during transaction: {}", outcome.error().full_chain());
    address_book_log_.undo_all(address_book);
    protocol_states_log_.undo_all(protocol_states);
    return outcome;
}

std::string SharedState::debug_text() const {
    std::string states = "{";
    bool first = true;
    for (const auto& [id, state] : protocol_states) {
        states += (first ? "" : ", ") + id.debug_text() + ": " + state->debug_text();
        first = false;
    }
    std::string protocol_texts = "{";
    first = true;
    for (const auto& [id, protocol] : protocols) {
        protocol_texts += (first ? "" : ", ") + id.debug_text() + ": " + protocol->debug_text();
        first = false;
    }
    return "SharedState { address_book: " + address_book.debug_text() + ", protocol_states: " + states +
           "}, protocols: " + protocol_texts + "}, runtime: " + (runtime ? "StateRuntime" : "None") +
           ", dalvorin_client: " + (dalvorin_client ? "Some(DalvorinClient)" : "None") +
           ", registry: " + registry.debug_text() + ", spot_oracle: " + spot_oracle.debug_text() + " }";
}

}  // namespace ombrelix::simulator
