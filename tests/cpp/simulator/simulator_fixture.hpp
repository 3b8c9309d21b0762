/*
 * Supplies test doubles and builders that the simulator tests put together into small runs.
 * TestGenerator takes its behaviour from std::function members that each test replaces. It records
 * every block it was asked or observed at into vectors held by shared_ptr, so the records survive
 * clone() and stay readable from the test's own copy. OrderTransformer and DrawingEstimator
 * together form a cost step whose estimate is the run's next random draw, written into the
 * request's order. shared_builder, builder and actor assemble a SimulatorBuilder, and
 * observed_blocks steps a built Simulator to its end.
 */
#pragma once
// Pieces of the simulator tests: a token lookup that knows nothing (wallets take the built-in decimals), a
// generator in every role driven by the test, fee and cost models of the test, and builders of small runs.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ombrelix/simulator/core_observables.hpp"
#include "ombrelix/simulator/simulator.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"
#include "simulator/engine_fixture.hpp"

namespace ombrelix::simulator::testing {

// Succeeds for every call: runtime does nothing and find answers "not known" for any symbol.
class NoTokenLookup final : public TokenLookup {
public:
    Result<void, Error> runtime() override { return {}; }
    Result<std::optional<TokenLookupInfo>, Error> find(const core::TokenSymbol&) override {
        return std::optional<TokenLookupInfo>();
    }
};

// A generator that takes every role the test gives it. It records the blocks it was asked at.
class TestGenerator final : public TxGenerator, public Observable, public ObservableConsumer {
public:
    using Requests = std::function<Result<std::vector<TxRequest>, SimulatorError>(std::uint64_t block)>;
    using Hint = std::function<NextBlock(std::uint64_t block)>;
    using Values = std::function<Result<ObservedValues, Error>(std::uint64_t block)>;
    using Describe = std::function<Result<fields::ObservableDescription, Error>(const fields::SimulatorRegistry&)>;

    explicit TestGenerator(std::string id = "gen") : id_(std::move(id)) {}

    // Decides whether as_observable returns this object; while false, the Observable role is
    // hidden.
    bool observable = false;
    // Decides whether as_observable_consumer returns this object.
    bool consumer = false;
    std::string kind;  // its interchangeable kind, none when empty
    // Counts describe calls; held by shared_ptr so every clone adds to the same count.
    std::shared_ptr<int> described = std::make_shared<int>(0);
    // By default the generator never asks to be called at another block.
    Hint hint = [](std::uint64_t) { return NextBlock::never(); };
    Requests requests = [](std::uint64_t) { return std::vector<TxRequest>{}; };
    Values values = [](std::uint64_t) { return ObservedValues{}; };
    Describe description = [](const fields::SimulatorRegistry&) { return fields::ObservableDescription{}; };
    // Returned as it is by registration(); nullopt unless the test sets it.
    std::optional<fields::ObservableRegistration> registered;
    std::vector<std::string> required_names;  // read at initialize
    // The block of each next() call, in call order, shared across clones.
    std::shared_ptr<std::vector<std::uint64_t>> asked = std::make_shared<std::vector<std::uint64_t>>();
    // The block of each observe() call, shared across clones.
    std::shared_ptr<std::vector<std::uint64_t>> observed_at = std::make_shared<std::vector<std::uint64_t>>();
    // The metrics passed to each next() call, shared across clones.
    std::shared_ptr<std::vector<Metrics>> inputs = std::make_shared<std::vector<Metrics>>();
    std::optional<core::SharedStr> walletless;  // its walletless_source

    // A copy shares asked, observed_at, inputs and described with the original, because only the
    // shared_ptrs are copied.
    std::unique_ptr<TxGenerator> clone() const override { return std::make_unique<TestGenerator>(*this); }
    const Observable* as_observable() const override { return observable ? this : nullptr; }
    Observable* as_observable() override { return observable ? this : nullptr; }
    const ObservableConsumer* as_observable_consumer() const override { return consumer ? this : nullptr; }
    ObservableConsumer* as_observable_consumer() override { return consumer ? this : nullptr; }
    std::string debug_text() const override { return "TestGenerator"; }
    // The record holds only the id.
    void write_record(record::Writer& w) const override { w.str(id_); }
    std::string_view type_tag() const override { return "TestGenerator"; }
    GeneratorId id() const override { return GeneratorId(id_); }
    std::optional<core::SharedStr> walletless_source() const override { return walletless; }
    Result<WithNextBlock<std::vector<TxRequest>>, SimulatorError> next(const SimulationClock& clock, SharedState&,
                                                                       std::span<const TxRequest>,
                                                                       const Metrics& metrics) override {
        // The block and metrics are recorded before requests runs, so a failing call is still
        // recorded. A failure is passed on as the error, and hint is not consulted.
        asked->push_back(clock.current_block());
        inputs->push_back(metrics);
        auto made = requests(clock.current_block());
        if (!made.ok()) return err(std::move(made).error());
        return WithNextBlock<std::vector<TxRequest>>{std::move(*made), hint(clock.current_block())};
    }

    Result<std::optional<fields::ObservableRegistration>, Error> registration() const override { return registered; }
    Result<fields::ObservableDescription, Error> describe(const fields::SimulatorRegistry& registry) const override {
        // Counted even when the description function then fails.
        ++*described;
        return description(registry);
    }
    std::string_view interchangeable_kind() const override { return kind; }
    Result<ObservedValues, Error> observe(std::optional<std::span<const fields::SimulationField>>,
                                          const SimulationTime&, std::uint64_t block,
                                          const SharedStateRef&) const override {
        observed_at->push_back(block);
        return values(block);
    }

    Result<void, Error> initialize(const fields::SimulatorRegistry& registry, const record::UtcDateTime&) override {
        // The names are parsed once here, so later changes to required_names do not reach
        // required_observables.
        required_ = OMBRELIX_TRY(registry.parse_all(required_names));
        return {};
    }
    Result<WithNextBlock<FieldSet>, Error> required_observables(const fields::SimulatorRegistry&,
                                                                const SimulationClock&) override {
        // Always the fields parsed at initialize, and never a request for a further block.
        return WithNextBlock<FieldSet>{FieldSet(required_.begin(), required_.end()), NextBlock::never()};
    }

private:
    std::string id_;
    std::vector<fields::SimulationField> required_;
};

// Fees from the test's function.
class TestFeeModel final : public FeeModel {
public:
    explicit TestFeeModel(std::vector<Fee> fees) : fees_(std::move(fees)) {}
    std::unique_ptr<FeeModel> clone() const override { return std::make_unique<TestFeeModel>(*this); }
    void write_record(record::Writer& w) const override { w.null(); }
    std::string_view type_tag() const override { return "TestFeeModel"; }
    // Gives the same fees for every request and state.
    std::optional<std::vector<Fee>> fees(const TxRequest&, const SharedState&) const override { return fees_; }

private:
    std::vector<Fee> fees_;
};

// A cost model that writes the estimate, drawn from the simulator's generator, into the request's order.
class OrderTransformer final : public ExecutionCostTransformer {
public:
    // The transformer holds no state, so a fresh instance serves as its copy.
    std::unique_ptr<ExecutionCostTransformer> clone() const override { return std::make_unique<OrderTransformer>(); }
    void write_record(record::Writer& w) const override { w.null(); }
    std::string_view type_tag() const override { return "OrderTransformer"; }
    std::optional<ExecutionCostInputs> inputs(const TxRequest& request, const SharedStateRef&) const override {
        // Requests whose source is "untouched" skip the cost step entirely; every other request
        // yields one input.
        if (request.source.view() == "untouched") return std::nullopt;
        return ExecutionCostInputs{true};
    }
    TxRequest apply(TxRequest&& request, double cost, const SimulationTime&, std::uint64_t,
                    const SharedStateRef&) const override {
        // The drawn cost replaces the request's order value.
        request.order = cost;
        return std::move(request);
    }
};
class DrawingEstimator final : public ExecutionCostEstimator {
public:
    std::unique_ptr<ExecutionCostEstimator> clone() const override { return std::make_unique<DrawingEstimator>(); }
    void write_record(record::Writer& w) const override { w.null(); }
    std::string_view type_tag() const override { return "DrawingEstimator"; }
    // Ignores the inputs and the oracle. The cost is the next draw of the given generator, so it
    // depends on the seed and on how many draws came before.
    double estimate(const ExecutionCostInputs&, const SpotOracle&, util::PcgRng& rng) const override {
        return rng.next_f64();
    }
};

inline SharedStateBuilder shared_builder(std::string_view numeraire = "USDC") {
    // Shared state whose spot oracle has only the numeraire and no sources; value() assumes
    // creation succeeds.
    return SharedStateBuilder::create(SpotOracleBuilder(token(numeraire))).value();
}

inline SimulatorBuilder builder(std::uint64_t start, std::optional<std::uint64_t> stop,
                                SharedStateBuilder shared = shared_builder()) {
    // make takes a stop block, so 0 stands in when none is given and the stop is cleared
    // afterwards, leaving an open-ended run.
    SimulationTime time = SimulationTime::make(start, stop.value_or(0));
    if (!stop) time.stop_block.reset();
    return SimulatorBuilder(std::move(time), std::move(shared));
}

inline ActorBuilderRecord actor(std::string_view name,
                                std::vector<std::pair<std::string_view, std::string_view>> balances = {},
                                std::vector<std::string> metrics = {}) {
    // The record starts with no balances; each (symbol, amount) pair is turned into a token and a
    // decimal through token and dec.
    ActorBuilderRecord record{ident(name), {}, std::move(metrics)};
    for (const auto& [symbol, amount] : balances) record.balances.emplace(token(symbol), dec(amount));
    return record;
}

inline fields::SimulationField parse_field(const Simulator& simulator, std::string_view text) {
    // Parses against the simulator's own registry; value() assumes the text names a valid field.
    return fields::SimulationField::parse(simulator.shared_state().registry(), text).value();
}

// The blocks of every observation until the run is over.
inline std::vector<std::uint64_t> observed_blocks(Simulator& simulator) {
    // Blocks gathered before a failure are still returned.
    std::vector<std::uint64_t> blocks;
    for (;;) {
        auto step = simulator.step();
        EXPECT_TRUE(step.ok()) << (step.ok() ? "" : step.error().full_chain());
        // A failed step ends the collection after reporting its whole error chain, and an empty
        // step means the run is over.
        if (!step.ok() || !*step) return blocks;
        blocks.push_back((*step)->block);
    }
}

}  // namespace ombrelix::simulator::testing
