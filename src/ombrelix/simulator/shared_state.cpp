#include "ombrelix/simulator/shared_state.hpp"

#include <utility>

#include "ombrelix/core/caller_interrupt.hpp"
#include "ombrelix/util/eip55.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::simulator {

void SharedState::add_protocol(std::unique_ptr<Protocol> protocol) {
    const core::IdentifierOrAddr id = protocol->id();
    protocol_states_.insert_or_assign(id, protocol->new_state());
    protocols.insert_or_assign(id, std::move(protocol));
}

std::optional<Wallet> SharedState::insert_wallet(const core::EthAddr& address, Wallet wallet) {
    const auto entry = address_book_.wallets.find(address);
    if (entry == address_book_.wallets.end()) {
        address_book_.wallets.emplace(address, std::move(wallet));
        return std::nullopt;
    }
    return std::exchange(entry->second, std::move(wallet));
}

Result<void, WalletError> SharedState::transfer_from_with_reason(const core::EthAddr& address,
                                                                 const core::TokenSymbol& token, const Amount& amount,
                                                                 std::string_view reason) {
    Wallet* wallet = address_book_.wallet(address);
    OMBRELIX_CHECK(wallet != nullptr, "a wallet is charged only where one is stored");
    return wallet->transfer_from_with_reason(token, amount, reason);
}

const ProtocolState& SharedState::get_protocol(const Protocol& protocol) const {
    return protocol_state(protocol_states_, protocol.id());
}

SharedState::Parts SharedState::copied_parts(const SharedState& other) {
    OMBRELIX_CHECK(!other.in_transaction_, "a shared state is copied only between transactions");
    ProtocolStates states;
    for (const auto& [id, state] : other.protocol_states()) states.emplace(id, state ? state->clone() : nullptr);
    Protocols copies;
    for (const auto& [id, protocol] : other.protocols) copies.emplace(id, protocol->clone());
    return SharedState::Parts{
        .address_book = other.address_book(),
        .protocol_states = std::move(states),
        .protocols = std::move(copies),
        .runtime = other.runtime,
        .dalvorin_client = other.dalvorin_client,
        .registry = other.registry,
        .spot_oracle = other.spot_oracle,
    };
}

SharedState::SharedState(const SharedState& other) : SharedState(copied_parts(other)) {}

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
    const auto undo = [this] {
        address_book_log_.undo_all(address_book_);
        protocol_states_log_.undo_all(protocol_states_);
    };

    Result<void, Error> outcome;
    try {
        outcome = run_transaction(time, block, std::move(request));
    } catch (...) {
        // An internal fault thrown by the protocol (or by a Python callback of it) is no error value, but
        // the transaction is just as unfinished: its changes so far go, or the shared state would keep half
        // of it. A fault while undoing replaces this one.
        undo();
        throw;
    }
    if (outcome.ok()) return outcome;

    // An interrupted request is no error of the transaction: the step puts it back to be run again.
    if (!core::caller_interrupted()) {
        OMBRELIX_ERROR("simulator::shared_state", "Error during transaction: {}", outcome.error().full_chain());
    }
    undo();
    return outcome;
}

Result<void, Error> SharedState::run_transaction(const SimulationTime& time, std::uint64_t block, TxRequest&& request) {
    const core::EthAddr sender = request.sender;
    const core::IdentifierOrAddr protocol_id = request.protocol;
    SharedStateCtx ctx(*this);
    const auto protocol = protocols.find(protocol_id);
    if (protocol == protocols.end()) {
        return err(Error("Transaction created by " + std::string(request.source.view()) + " requested protocol " +
                         std::string(protocol_id.text()) + " that doesn't exist"));
    }
    OMBRELIX_DEBUG("simulator::simulator", "Execute: {}", request.debug_text());
    auto outcome = protocol->second->execute_tx(time, block, ctx, std::move(request));
    if (outcome.ok()) return outcome;
    return err(std::move(outcome).error().context("Skipping transaction from " + util::eip55_text(sender) + "@" +
                                                  std::string(protocol_id.text()) + " (state divergence)"));
}

std::string SharedState::debug_text() const {
    std::string states = "{";
    bool first = true;
    for (const auto& [id, state] : protocol_states_) {
        states += (first ? "" : ", ") + id.debug_text() + ": " + state->debug_text();
        first = false;
    }
    std::string protocol_texts = "{";
    first = true;
    for (const auto& [id, protocol] : protocols) {
        protocol_texts += (first ? "" : ", ") + id.debug_text() + ": " + protocol->debug_text();
        first = false;
    }
    return "SharedState { address_book: " + address_book_.debug_text() + ", protocol_states: " + states +
           "}, protocols: " + protocol_texts + "}, runtime: " + (runtime ? "StateRuntime" : "None") +
           ", dalvorin_client: " + (dalvorin_client ? "Some(DalvorinClient)" : "None") +
           ", registry: " + registry.debug_text() + ", spot_oracle: " + spot_oracle.debug_text() + " }";
}

}  // namespace ombrelix::simulator
