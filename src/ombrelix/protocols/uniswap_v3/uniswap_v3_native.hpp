#pragma once
// A native Uniswap V3 pool behind the simulator's protocol interface (type tag "UniswapV3Native"), and as
// a source of observables. A copy duplicates the pool's record, its shared texts (identifier, symbols)
// shared by reference.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/protocol.hpp"
#include "ombrelix/uniswap_v3/pool/pool_parameters.hpp"

namespace ombrelix::protocols {

class UniswapV3Native final : public simulator::Protocol, public simulator::Observable {
public:
    static constexpr std::string_view kTypeTag = "UniswapV3Native";

    // The pool as a protocol; a fee or tick spacing no pool runs with, or a metrics collector in its initial
    // state that disagrees with the pool (id, tokens, decimals, fee, tick spacing), fails with "Invalid pool:
    // ..." naming the field.
    static Result<std::unique_ptr<UniswapV3Native>, Error> create(UniswapV3 pool);

    const UniswapV3& pool() const noexcept { return pool_; }

    std::unique_ptr<simulator::Protocol> clone() const override;
    const simulator::Observable* as_observable() const override { return this; }
    simulator::Observable* as_observable() override { return this; }
    std::string debug_text() const override { return pool_.debug_text(); }
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }

    const core::IdentifierOrAddr& id() const override { return pool_.id; }
    // A new copy of the initial state.
    std::unique_ptr<simulator::ProtocolState> new_state() const override;
    // A pool state whose metrics collector agrees with the pool as create() requires of the initial state;
    // else "metrics_collector.<field> is <value>, the pool's <field> is <value>".
    Result<void, Error> check_state(const simulator::ProtocolState& state) const override;
    // The request (order 0) whose payload is `args` read as UserOrRaw: a raw action, else a user-level one;
    // neither fails with "data did not match any variant of untagged enum UserOrRaw".
    Result<simulator::TxRequest, Error> build_tx_payload(core::SharedStr source, const core::EthAddr& sender,
                                                         const record::Value& args) const override;
    Result<void, Error> execute_tx(const simulator::SimulationTime& time, std::uint64_t block,
                                   simulator::SharedStateCtx& ctx, simulator::TxRequest&& request) const override;
    // Unless its action names another account (`from`).
    bool acted_for_sender(const simulator::TxRequest& request) const override;

    Result<std::optional<fields::ObservableRegistration>, Error> registration() const override;
    // The standard description of a protocol: the pool's id, its fees and net positions added up over all
    // protocols.
    Result<fields::ObservableDescription, Error> describe(const fields::SimulatorRegistry& registry) const override;
    Result<simulator::ObservedValues, Error> observe(std::optional<std::span<const fields::SimulationField>> requested,
                                                     const simulator::SimulationTime& time, std::uint64_t block,
                                                     const simulator::SharedStateRef& shared) const override;
    // Keeps the fields of an earlier answer (observe_pool_into).
    Result<void, Error> observe_into(std::optional<std::span<const fields::SimulationField>> requested,
                                     const simulator::SimulationTime& time, std::uint64_t block,
                                     const simulator::SharedStateRef& shared,
                                     simulator::ObservedValues& answer) const override;

private:
    UniswapV3Native(UniswapV3 pool, const uniswap_v3::PoolParameters& parameters)
        : pool_(std::move(pool)), parameters_(parameters) {}

    UniswapV3 pool_;
    uniswap_v3::PoolParameters parameters_;
};

// The reader of the protocol's own form, the member "UniswapV3Native" of the protocols' family.
Result<std::unique_ptr<simulator::Protocol>, record::ReadError> read_uniswap_v3_native(record::Reader& r);

}  // namespace ombrelix::protocols
