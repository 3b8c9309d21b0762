#pragma once
// The built-in arbitrager (type tag "UniswapV3Arbitrager"): at each block of its schedule (the run's start
// block and every `interval` blocks after it, whichever blocks other generators have worked) it compares
// each of its pools' price with the spot oracle's market price of the pool's pair and, when the pool lies
// outside a band of one fee tier around it, swaps the pool back toward the market (arbitrage_trade.hpp). It
// reads the three fields of each pool (price, market price, liquidity) that `initialize` resolves, as
// observed at the block before; it keeps nothing else between calls.
//
// Its swaps come from the fixed sender 0xABA8...8888, which has no wallet: they move the pool only. Stored
// form: {"id", "pools", "interval"} (see UniswapV3ArbitragerSettings); the fields are resolved again when a
// saved simulator is read back (`resume`).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/generators/uniswap_v3_pool.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/tx_generator.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::generators {

// What is saved of an arbitrager: its id, its pools in the order they are examined, and the number of blocks
// between two trading blocks (0: at every block).
struct UniswapV3ArbitragerSettings {
    core::Identifier id;
    std::vector<UniswapV3Pool> pools;
    std::uint64_t interval = 0;
};
const record::RecordDesc& describe(record::Tag<UniswapV3ArbitragerSettings>);

// The fields read of one pool, and the protocol its swaps address.
struct ArbitragePoolFields {
    core::IdentifierOrAddr protocol;
    fields::SimulationField dex_spot;
    fields::SimulationField market_spot;
    fields::SimulationField liquidity;

    // (dex spot, market spot, liquidity), each by its debug text.
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const ArbitragePoolFields&, const ArbitragePoolFields&) = default;
};

// The protocol identifier of a pool: "univ3_", both symbols in Unicode lower case, and the fee tier, joined
// by "_" (univ3_weth_usdc_500).
std::string pool_identifier(const UniswapV3Pool& pool);

class UniswapV3Arbitrager final : public simulator::TxGenerator, public simulator::ObservableConsumer {
public:
    static constexpr std::string_view kTypeTag = "UniswapV3Arbitrager";

    explicit UniswapV3Arbitrager(UniswapV3ArbitragerSettings settings) : settings_(std::move(settings)) {}

    const UniswapV3ArbitragerSettings& settings() const noexcept { return settings_; }
    // One entry per pool once initialised; empty before.
    const std::vector<ArbitragePoolFields>& metric_cache() const noexcept { return metric_cache_; }

    std::unique_ptr<simulator::TxGenerator> clone() const override;
    const simulator::ObservableConsumer* as_observable_consumer() const override { return this; }
    simulator::ObservableConsumer* as_observable_consumer() override { return this; }
    // UniswapV3Arbitrager { id: .., pools: [..], interval: 1, metric_cache: [(.., .., ..)] }.
    std::string debug_text() const override;
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }
    simulator::GeneratorId id() const override { return settings_.id.shared(); }
    // "Arb", the source of its swaps, whose sender has no wallet.
    std::optional<core::SharedStr> walletless_source() const override;

    // At a block of its schedule, at most one swap per initialised pool, in the pools' order; at any other
    // block none. The next block is the schedule's next one (current + interval on a scheduled block,
    // saturating). Never fails: a pool without values or whose trade cannot be formed is skipped.
    Result<simulator::WithNextBlock<std::vector<simulator::TxRequest>>, simulator::SimulatorError> next(
        const simulator::SimulationClock& clock, simulator::SharedState& shared,
        std::span<const simulator::TxRequest> pending, const simulator::Metrics& metrics) override;

    // Resolves the three fields of each pool in order: "<pool>.dex_spot", "common.market_spot:{pair=
    // "<token0>/<token1>"}" (the symbols as given), "<pool>.liquidity". A pool whose identifier is not one
    // fails with "Arbitrager pool <i> (<token0>/<token1>): <identifier> is not a valid protocol identifier",
    // a name the registry refuses with the parse error; the pools before it stay resolved.
    Result<void, Error> initialize(const fields::SimulatorRegistry& registry,
                                   const record::UtcDateTime& start_time) override;
    // The fields are not saved: resolved again, as `initialize` does.
    Result<void, Error> resume(const fields::SimulatorRegistry& registry,
                               const record::UtcDateTime& start_time) override {
        return initialize(registry, start_time);
    }
    // Every resolved field, and the schedule's next block (as `next`).
    Result<simulator::WithNextBlock<simulator::FieldSet>, Error> required_observables(
        const fields::SimulatorRegistry& registry, const simulator::SimulationClock& clock) override;
    // Its kept set of the pools' fields, read without a copy.
    Result<simulator::WithNextBlock<const simulator::FieldSet*>, Error> required_observables_view(
        const fields::SimulatorRegistry& registry, const simulator::SimulationClock& clock,
        simulator::FieldSet& scratch) override;

    void write_debug(core::DebugFormatter& f) const;

private:
    std::optional<simulator::TxRequest> pool_request(std::size_t index, const simulator::Metrics& metrics) const;

    UniswapV3ArbitragerSettings settings_;
    std::vector<ArbitragePoolFields> metric_cache_;
    simulator::FieldSet required_;  // every field of metric_cache_, made once with it
};

// The reader of the generator's own form, the member "UniswapV3Arbitrager" of the generators' family.
Result<std::unique_ptr<simulator::TxGenerator>, record::ReadError> read_arbitrager(record::Reader& r);

}  // namespace ombrelix::generators
