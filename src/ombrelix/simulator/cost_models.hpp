#pragma once
// The per-protocol models the step applies to each request before executing it: an execution-cost model
// (an estimator of the cost of a trade and a transformer that writes the cost into the request, as a price
// limit for instance) and a fee model (the fees a request pays when it succeeds). All three are open
// families (cost_model_families.hpp): each member writes its own form under its type tag, so that a saved
// simulator keeps its models.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ombrelix/core/clone_ptr.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/spot/spot_oracle.hpp"
#include "ombrelix/simulator/tx_request.hpp"
#include "ombrelix/util/pcg_rng.hpp"

namespace ombrelix::simulator {

// What the estimator needs of a request: the direction of the trade (true: token0 in).
struct ExecutionCostInputs {
    bool zero_for_one = false;
};

class ExecutionCostEstimator {
public:
    virtual ~ExecutionCostEstimator() = default;
    virtual std::unique_ptr<ExecutionCostEstimator> clone() const = 0;
    // Its own form, read back by the reader registered under its type tag.
    virtual void write_record(record::Writer& w) const = 0;
    virtual std::string_view type_tag() const = 0;
    // The cost of the trade as a fraction of the price; the simulator's generator is its only randomness.
    virtual double estimate(const ExecutionCostInputs& inputs, const SpotOracle& spot_oracle,
                            util::PcgRng& rng) const = 0;
};

class ExecutionCostTransformer {
public:
    virtual ~ExecutionCostTransformer() = default;
    virtual std::unique_ptr<ExecutionCostTransformer> clone() const = 0;
    virtual void write_record(record::Writer& w) const = 0;
    virtual std::string_view type_tag() const = 0;
    // The estimator's inputs for `request`, or none: the request is left as it is.
    virtual std::optional<ExecutionCostInputs> inputs(const TxRequest& request, const SharedStateRef& shared) const = 0;
    // The request with `cost` applied.
    virtual TxRequest apply(TxRequest&& request, double cost, const SimulationTime& time, std::uint64_t block,
                            const SharedStateRef& shared) const = 0;
};

struct ExecutionCostModel {
    std::unique_ptr<ExecutionCostEstimator> estimator;
    std::unique_ptr<ExecutionCostTransformer> transformer;

    ExecutionCostModel(std::unique_ptr<ExecutionCostEstimator> e, std::unique_ptr<ExecutionCostTransformer> t)
        : estimator(std::move(e)), transformer(std::move(t)) {}
    ExecutionCostModel(const ExecutionCostModel& other)
        : estimator(other.estimator->clone()), transformer(other.transformer->clone()) {}
    ExecutionCostModel& operator=(const ExecutionCostModel& other) {
        if (this != &other) *this = ExecutionCostModel(other);
        return *this;
    }
    ExecutionCostModel(ExecutionCostModel&&) noexcept = default;
    ExecutionCostModel& operator=(ExecutionCostModel&&) noexcept = default;

    // The request adjusted for its estimated cost, or unchanged when the transformer leaves it alone.
    TxRequest apply(TxRequest&& request, const SimulationTime& time, std::uint64_t block, const SharedState& shared,
                    util::PcgRng& rng) const;
};

// One fee of a request: an amount of a token in whole tokens.
struct Fee {
    core::TokenSymbol token;
    double amount = 0.0;
    // The amount in decimal where the model computes it from decimal inputs (a gas fee), without the noise
    // of the double's arithmetic; otherwise the amount's shortest digits are the fee.
    std::optional<num::Decimal> exact = std::nullopt;
};

class FeeModel {
public:
    virtual ~FeeModel() = default;
    virtual std::unique_ptr<FeeModel> clone() const = 0;
    virtual void write_record(record::Writer& w) const = 0;
    virtual std::string_view type_tag() const = 0;
    // The fees `request` pays when it succeeds, or none.
    virtual std::optional<std::vector<Fee>> fees(const TxRequest& request, const SharedState& shared) const = 0;
};

using ExecutionCostModels = std::unordered_map<core::IdentifierOrAddr, ExecutionCostModel>;
// A copy holds each model's own clone.
using FeeModels = std::unordered_map<core::IdentifierOrAddr, core::ClonePtr<FeeModel>>;

}  // namespace ombrelix::simulator
