/*
 * Implements the shared state's direct mutations and its transaction runner. execute_transaction
 * opens a checkpoint over the two change logs and calls run_transaction, which finds the named
 * protocol and lets it execute through a SharedStateCtx that records every change into those logs.
 * On an error value or a thrown fault the logs are replayed to undo those changes. In every case
 * the logs are then committed (emptied) and closed. Outside a transaction, adding protocols,
 * storing wallets and charging fees change the parts directly, with nothing recorded.
 */
#include "ombrelix/simulator/shared_state.hpp"

#include <utility>

#include "ombrelix/core/caller_interrupt.hpp"
#include "ombrelix/util/eip55.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::simulator {

void SharedState::add_protocol(std::unique_ptr<Protocol> protocol) {
    // The id is copied first because the protocol is moved into the map below, and its state is
    // made before that move.
    const core::IdentifierOrAddr id = protocol->id();
    // insert_or_assign lets a re-added id replace both the protocol and its state, so the
    // replacement starts from its own new state.
    parts_.protocol_states.insert_or_assign(id, protocol->new_state());
    parts_.protocols.insert_or_assign(id, std::move(protocol));
}

std::optional<Wallet> SharedState::insert_wallet(const core::EthAddr& address, Wallet wallet) {
    Wallets& wallets = parts_.address_book.wallets;
    const auto entry = wallets.find(address);
    // A new address yields nullopt, while an existing one has its wallet swapped in place and the
    // old one returned.
    if (entry == wallets.end()) {
        wallets.emplace(address, std::move(wallet));
        return std::nullopt;
    }
    return std::exchange(entry->second, std::move(wallet));
}

Result<void, WalletError> SharedState::transfer_from_with_reason(const core::EthAddr& address,
                                                                 const core::TokenSymbol& token, const Amount& amount,
                                                                 std::string_view reason) {
    Wallet* wallet = parts_.address_book.wallet(address);
    OMBRELIX_CHECK(wallet != nullptr, "a wallet is charged only where one is stored");
    return wallet->transfer_from_with_reason(token, amount, reason);
}

const ProtocolState& SharedState::get_protocol(const Protocol& protocol) const {
    return protocol_state(parts_.protocol_states, protocol.id());
}

Result<void, Error> SharedState::execute_transaction(const SimulationTime& time, std::uint64_t block,
                                                     TxRequest&& request) {
    // The checkpoint: the two logs, empty. Committing empties them; failing replays them backwards.
    OMBRELIX_CHECK(!logs_.open, "transactions do not nest");
    logs_.open = true;
    // The guard's destructor runs on every exit (success, error value or rethrow) and, on failure,
    // after undo(). The logs are therefore emptied either way: kept changes stay, and undone ones
    // are already reverted.
    struct CloseOnExit {
        TransactionLogs& logs;
        ~CloseOnExit() {
            logs.address_book.commit();
            logs.protocol_states.commit();
            logs.open = false;
        }
    } close{logs_};
    const auto undo = [this] {
        logs_.address_book.undo_all(parts_.address_book);
        logs_.protocol_states.undo_all(parts_.protocol_states);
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
    // The context binds the logs' recorders, so every change the protocol makes through it lands
    // in the open checkpoint.
    SharedStateCtx ctx(*this);
    const auto protocol = parts_.protocols.find(protocol_id);
    // An unknown protocol returns before anything is changed, so the caller's undo has nothing to
    // replay.
    if (protocol == parts_.protocols.end()) {
        return err(Error("Transaction created by " + std::string(request.source.view()) + " requested protocol " +
                         std::string(protocol_id.text()) + " that doesn't exist"));
    }
    OMBRELIX_DEBUG("simulator::simulator", "Execute: {}", request.debug_text());
    auto outcome = protocol->second->execute_tx(time, block, ctx, std::move(request));
    if (outcome.ok()) return outcome;
    // The protocol's error stays as the cause, with the sender in EIP-55 text and the protocol id
    // added as context.
    return err(std::move(outcome).error().context("Skipping transaction from " + util::eip55_text(sender) + "@" +
                                                  std::string(protocol_id.text()) + " (state divergence)"));
}

std::string SharedState::debug_text() const {
    std::string states = "{";
    bool first = true;
    // The protocol states and the std::map of protocols both iterate in id order, so both lists
    // come out sorted by id.
    for (const auto& [id, state] : parts_.protocol_states) {
        states += (first ? "" : ", ") + id.debug_text() + ": " + state->debug_text();
        first = false;
    }
    std::string protocol_texts = "{";
    first = true;
    for (const auto& [id, protocol] : parts_.protocols) {
        protocol_texts += (first ? "" : ", ") + id.debug_text() + ": " + protocol->debug_text();
        first = false;
    }
    return "SharedState { address_book: " + parts_.address_book.debug_text() + ", protocol_states: " + states +
           "}, protocols: " + protocol_texts + "}, runtime: " + (parts_.runtime ? "StateRuntime" : "None") +
           ", dalvorin_client: " + (parts_.dalvorin_client ? "Some(DalvorinClient)" : "None") +
           ", registry: " + parts_.registry.debug_text() + ", spot_oracle: " + parts_.spot_oracle.debug_text() + " }";
}

}  // namespace ombrelix::simulator
