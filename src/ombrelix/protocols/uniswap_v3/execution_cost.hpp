#pragma once
// Execution costs of native pool swaps as price limits: an estimated cost (a fraction of the price) bounds
// how far a swap may move the pool's price, as the square-root price limit written into the swap.
#include <memory>
#include <optional>
#include <string_view>

#include "ombrelix/num/uint.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/simulator/cost_models.hpp"
#include "ombrelix/simulator/protocol_states.hpp"
#include "ombrelix/simulator/tx_request.hpp"

namespace ombrelix::protocols {

// The square-root price limit that lets the price fall to price × (1 − e) when token0 is sold
// (`zero_for_one`), or rise to price × (1 + e) otherwise, with e = |cost| capped at 0.9999 (NaN counts as
// 0.9999), computed in doubles. A limit at or beyond the extremes becomes MIN_SQRT_RATIO + 1 or
// MAX_SQRT_RATIO − 1, so that a swap can always run against it. Never fails.
num::U160 estimate_execution_cost(const num::U160& sqrt_price_x96, double cost, bool zero_for_one);

// Gives swaps on native pools the price limit of their estimated execution cost. By default only swaps
// without a limit of their own are touched; with `apply_to_unprotected_only` false every swap's limit is
// replaced. The cost model first asks swap_direction, and transforms only when a direction came back.
struct UniswapV3NativeTxTransformer {
    bool apply_to_unprotected_only = true;

    // The direction of a swap the transformer acts on (true: token0 in), or none: not a swap (see
    // swap_direction.hpp), a protected swap while only unprotected ones are touched, or a protocol whose
    // state is not a native pool's.
    std::optional<bool> swap_direction(const simulator::TxRequest& request,
                                       const simulator::ProtocolStates& states) const;
    // The request with the limit of `cost` written into its payload, every other field kept: a user-level
    // swap's limit becomes "SqrtPriceLimitX96", a raw swap's `sqrt_price_limit_x96` is set, a generic
    // payload's argument "sqrt_price_limit_x96" becomes the limit's decimal text (in its place, or
    // appended). A request the transformer does not act on comes back unchanged.
    simulator::TxRequest transform(simulator::TxRequest&& request, double cost,
                                   const simulator::ProtocolStates& states) const;

    friend bool operator==(const UniswapV3NativeTxTransformer&, const UniswapV3NativeTxTransformer&) = default;
};

// The transformer as an execution-cost model of the simulator holds it: the estimator is asked for the swaps
// the transformer acts on, with their direction, and its cost becomes their limit. Its form, under the tag
// "UniswapV3NativeTxTransformer": {"apply_to_unprotected_only"}.
class NativeCostTransformer final : public simulator::ExecutionCostTransformer {
public:
    explicit NativeCostTransformer(UniswapV3NativeTxTransformer settings) : settings_(settings) {}

    const UniswapV3NativeTxTransformer& settings() const noexcept { return settings_; }

    std::unique_ptr<simulator::ExecutionCostTransformer> clone() const override {
        return std::make_unique<NativeCostTransformer>(*this);
    }
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }
    std::optional<simulator::ExecutionCostInputs> inputs(const simulator::TxRequest& request,
                                                         const simulator::SharedStateRef& shared) const override;
    simulator::TxRequest apply(simulator::TxRequest&& request, double cost, const simulator::SimulationTime& time,
                               std::uint64_t block, const simulator::SharedStateRef& shared) const override;

    static constexpr std::string_view kTypeTag = "UniswapV3NativeTxTransformer";

private:
    UniswapV3NativeTxTransformer settings_;
};
Result<std::unique_ptr<simulator::ExecutionCostTransformer>, record::ReadError> read_native_cost_transformer(
    record::Reader& r);

}  // namespace ombrelix::protocols
