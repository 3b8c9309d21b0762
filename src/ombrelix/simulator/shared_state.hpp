#pragma once
// The state that all protocols and actors share during a run, and its three views: the SharedState itself
// (mutable, outside transactions), SharedStateRef (read-only: its parts) and SharedStateCtx (what a protocol
// gets while it executes a request: the address book and the protocol states record every change, so that a
// failed request is undone).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/change_log.hpp"
#include "ombrelix/core/change_recorder.hpp"
#include "ombrelix/core/revertible_ref.hpp"
#include "ombrelix/fields/simulator_registry.hpp"
#include "ombrelix/simulator/address_book.hpp"
#include "ombrelix/simulator/data_library_client.hpp"
#include "ombrelix/simulator/protocol_states.hpp"
#include "ombrelix/simulator/shared_state_ref.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/spot/spot_oracle.hpp"
#include "ombrelix/simulator/tx_request.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::simulator {

class SharedStateCtx;

// Every part of a shared state, listed once: set-up and a saved document assemble them, a copy is the compiler's
// copy of them (each part's type says how it copies: the wallets, the registry and the spot oracle copied, the
// protocols and their states by their own clones, the runtime and the data client shared), and the document is
// the record of them (simulator_form.cpp builds it from all of them, so that a part added here does not compile
// there until it has its place in the document). A shared state's read-only view is its parts.
struct SharedStateParts {
    AddressBook address_book{};
    ProtocolStates protocol_states{};
    Protocols protocols{};
    std::shared_ptr<util::AsyncRuntime> runtime{};
    std::shared_ptr<DataLibraryClient> dalvorin_client{};  // may be absent
    fields::SimulatorRegistry registry;
    SpotOracle spot_oracle;

    template <class S>
    const S& get_protocol(const core::IdentifierOrAddr& id) const {
        return typed_protocol_state<S>(protocol_states, id);
    }
};

class SharedState {
public:
    using Parts = SharedStateParts;

    explicit SharedState(Parts parts) : parts_(std::move(parts)) {}

    const Parts& parts() const noexcept { return parts_; }
    const SharedStateRef& as_ref() const noexcept { return parts_; }

    // Not undone when a request fails, so open to every holder.
    Protocols& protocols() noexcept { return parts_.protocols; }
    const Protocols& protocols() const noexcept { return parts_.protocols; }
    const std::shared_ptr<util::AsyncRuntime>& runtime() const noexcept { return parts_.runtime; }
    const std::shared_ptr<DataLibraryClient>& dalvorin_client() const noexcept { return parts_.dalvorin_client; }
    fields::SimulatorRegistry& registry() noexcept { return parts_.registry; }
    const fields::SimulatorRegistry& registry() const noexcept { return parts_.registry; }
    SpotOracle& spot_oracle() noexcept { return parts_.spot_oracle; }
    const SpotOracle& spot_oracle() const noexcept { return parts_.spot_oracle; }

    // The wallets and the protocol states. Inside a transaction they change only through its context, which
    // records every change; outside one only through the few operations below.
    const AddressBook& address_book() const noexcept { return parts_.address_book; }
    const ProtocolStates& protocol_states() const noexcept { return parts_.protocol_states; }

    // Registers `protocol` under its id with a new state of its own (replacing one under the same id).
    void add_protocol(std::unique_ptr<Protocol> protocol);
    // Stores `wallet` at `address` for good, outside any transaction, and returns the wallet it replaced (the
    // Python MutSharedState's insert_wallet). No actor is registered.
    std::optional<Wallet> insert_wallet(const core::EthAddr& address, Wallet wallet);
    // Takes `amount` of `token` from the wallet at `address` for good, outside any transaction (a fee of a
    // request that succeeded), as Wallet::transfer_from_with_reason does. No wallet there is an internal fault.
    Result<void, WalletError> transfer_from_with_reason(const core::EthAddr& address, const core::TokenSymbol& token,
                                                        const Amount& amount, std::string_view reason);

    // The state of `protocol`; typed: as the concrete state S. A missing state, or one of another type, is
    // an internal fault.
    const ProtocolState& get_protocol(const Protocol& protocol) const;
    template <class S>
    const S& get_protocol(const Protocol& protocol) const {
        return parts_.get_protocol<S>(protocol.id());
    }

    // Runs `request` through the protocol it names so that it takes effect entirely or not at all: every
    // change the protocol made is undone, newest first, when it fails. A failure is returned (and logged); an
    // internal fault thrown inside it is thrown on once the changes are undone.
    Result<void, Error> execute_transaction(const SimulationTime& time, std::uint64_t block, TxRequest&& request);

    // SharedState { address_book: ..., ... }; the data client shows as Some(..) or None, never its contents.
    std::string debug_text() const;

private:
    // The context of a transaction records into the logs below as it changes the parts.
    friend class SharedStateCtx;

    // The undo records of the running transaction, in buffers kept from one transaction to the next: a copy of
    // the shared state, made between transactions, starts with empty ones of its own.
    struct TransactionLogs {
        core::ChangeLog<AddressBookChange> address_book;
        core::ChangeLog<ProtocolStatesChange> protocol_states;
        bool open = false;

        TransactionLogs() = default;
        TransactionLogs(const TransactionLogs& other) {
            OMBRELIX_CHECK(!other.open, "a shared state is copied only between transactions");
        }
        TransactionLogs& operator=(const TransactionLogs& other) {
            OMBRELIX_CHECK(!other.open && !open, "a shared state is copied only between transactions");
            return *this = TransactionLogs();
        }
        TransactionLogs(TransactionLogs&&) = default;
        TransactionLogs& operator=(TransactionLogs&&) = default;
    };

    // The body of execute_transaction inside its checkpoint: the protocol looked up and run.
    Result<void, Error> run_transaction(const SimulationTime& time, std::uint64_t block, TxRequest&& request);

    Parts parts_;
    TransactionLogs logs_;
};

class SharedStateCtx {
public:
    SharedStateCtx(const SharedStateCtx&) = delete;
    SharedStateCtx& operator=(const SharedStateCtx&) = delete;

    // Recording views; references made from them record into this context's logs and must not outlive it.
    core::RevertibleRef<AddressBook> address_book;
    core::RevertibleRef<ProtocolStates> protocol_states;
    // Not undone when a request fails.
    const Protocols& protocols;
    const std::shared_ptr<util::AsyncRuntime>& runtime;
    const std::shared_ptr<DataLibraryClient>& dalvorin_client;
    const fields::SimulatorRegistry& registry;
    SpotOracle& spot_oracle;

    template <class S>
    const S& get_protocol(const core::IdentifierOrAddr& id) const {
        return typed_protocol_state<S>(states_, id);
    }

    // The state under `id` as the concrete state S, each change recorded as that state's boxed change.
    template <class S>
    core::RevertibleRef<S> get_protocol_mut(const core::IdentifierOrAddr& id) {
        const auto entry = states_.find(id);
        if (entry == states_.end() || entry->second == nullptr) panic(kMissingProtocolState);
        auto* typed = typed_protocol_state_of<S>(entry->second.get());
        return core::RevertibleRef<S>(typed->state_for_recording(),
                                      core::ChangeRecorder<core::ChangeOf<S>>::template lifting<&lift_state_change<S>>(
                                          protocol_states.recorder(), entry->first, boxes_));
    }
    template <class S>
    core::RevertibleRef<S> get_protocol_mut(const Protocol& protocol) {
        return get_protocol_mut<S>(protocol.id());
    }

    // The wallet at `address`, recording (none when no wallet is stored there).
    std::optional<core::RevertibleRef<Wallet>> wallet_mut(const core::EthAddr& address) {
        return address_book.wallet_mut(address);
    }

    // The shared state's parts: those the views above change, as they stand.
    const SharedStateRef& as_ref() const noexcept { return parts_; }

private:
    // Only the shared state opens a transaction: the context records into its two logs, the protocol states'
    // boxed records placed in the protocol-state log's arena.
    friend class SharedState;
    explicit SharedStateCtx(SharedState& shared)
        : address_book(shared.parts_.address_book, shared.logs_.address_book.recorder()),
          protocol_states(shared.parts_.protocol_states, shared.logs_.protocol_states.recorder()),
          protocols(shared.parts_.protocols),
          runtime(shared.parts_.runtime),
          dalvorin_client(shared.parts_.dalvorin_client),
          registry(shared.parts_.registry),
          spot_oracle(shared.parts_.spot_oracle),
          parts_(shared.parts_),
          states_(shared.parts_.protocol_states),
          boxes_(&shared.logs_.protocol_states.arena()) {}

    template <class S>
    static ProtocolStatesChange lift_state_change(const core::IdentifierOrAddr& id, core::ChangeArena* const& boxes,
                                                  core::ChangeOf<S>&& change) {
        return ProtocolStatesChange::Update{id, core::BoxedChange::box_in(*boxes, std::move(change))};
    }

    const SharedState::Parts& parts_;
    ProtocolStates& states_;
    core::ChangeArena* boxes_;
};

}  // namespace ombrelix::simulator
