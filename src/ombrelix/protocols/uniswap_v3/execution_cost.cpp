/*
 * Turns an estimated execution cost into a square-root price limit on native pool swaps.
 * estimate_execution_cost scales the pool's current square-root price in doubles, then converts
 * back to a 160-bit integer clamped inside the ratio bounds. The settings struct finds a swap's
 * direction and writes the limit into whichever payload form the request holds.
 * NativeCostTransformer wraps those settings as a simulator cost model: inputs reports the
 * direction and apply writes the limit. The same settings are the record form that is written and
 * read back.
 */
#include "ombrelix/protocols/uniswap_v3/execution_cost.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>

#include "ombrelix/protocols/uniswap_v3/swap_direction.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/pool/swap.hpp"

namespace ombrelix::protocols {
namespace {

using num::U160;

// Keeps 1 − e at 0.0001 or more, so the square-root factor is at least 0.01 and the limit stays
// above zero.
constexpr double kMaxCost = 0.9999;
constexpr double kTwo64 = 18446744073709551616.0;
constexpr double kTwo128 = kTwo64 * kTwo64;
constexpr double kMaxSqrtRatio = 1.4614467034852102e48;
constexpr double kMinSqrtRatio = 4295128739.0;

// Exact only to a double's 53-bit precision.
double to_double(const U160& v) { return double(v.limb(0)) + double(v.limb(1)) * kTwo64 + double(v.limb(2)) * kTwo128; }

// A double in [0, 2^64] to 64 bits, saturating at the top; the fraction is dropped.
std::uint64_t saturated_u64(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= kTwo64) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

// The integer part of v (below 2^160), taken 64 bits at a time from the top.
U160 integer_part(double v) {
    // A 160-bit value's top limb holds 32 bits, hence the cap at 2^32 − 1. Each part is subtracted
    // before the next is taken; for example, v = 2^96 gives high 0, middle 2^32, low 0.
    const double high = std::min(std::max(std::floor(v / kTwo128), 0.0), 4294967295.0);
    v -= high * kTwo128;
    const double middle = std::min(std::max(std::floor(v / kTwo64), 0.0), kTwo64);
    v -= middle * kTwo64;
    const double low = std::min(std::max(v, 0.0), kTwo64);
    return U160::from_limbs({saturated_u64(low), saturated_u64(middle), saturated_u64(high)});
}

void set_limit(simulator::TxRequestPayload& payload, const U160& limit) {
    // Only a swap inside a user or raw action gets the limit; other actions and other payload
    // kinds are left as they are.
    if (auto* user = payload.get_if<uniswap_v3::PyUniswapV3Action>()) {
        if (auto* swap = std::get_if<uniswap_v3::user_action::Swap>(user)) {
            swap->limit = uniswap_v3::PyUniswapV3SwapLimit(uniswap_v3::swap_limit::SqrtPriceLimitX96{{limit}});
        }
    } else if (auto* raw = payload.get_if<uniswap_v3::RawUniswapV3Action>()) {
        if (auto* swap = std::get_if<uniswap_v3::RawSwap>(raw)) {
            swap->sqrt_price_limit_x96 = uniswap_v3::SimUint160Config{limit};
        }
    } else if (auto* generic = payload.get_if<simulator::GenericPayload>()) {
        // Created once, on first use.
        static const core::Identifier key = core::Identifier::create("sqrt_price_limit_x96").value();
        generic->args.set(key, record::Value::str(limit.to_string()));
    }
}

}  // namespace

U160 estimate_execution_cost(const U160& sqrt_price_x96, double cost, bool zero_for_one) {
    const double e = std::isnan(cost) ? kMaxCost : std::min(std::fabs(cost), kMaxCost);
    // The square root is taken because the price is the square of the square-root price. For cost
    // 0.01 selling token0, the factor is sqrt(0.99) ≈ 0.99499, so a square-root price of 2^96
    // becomes about 7.883e28.
    const double factor = std::sqrt(zero_for_one ? 1.0 - e : 1.0 + e);
    const double v = std::max(to_double(sqrt_price_x96) * factor, 0.0);
    // Clamped to one step inside each bound rather than to the bound itself.
    if (v >= kMaxSqrtRatio) return uniswap_v3::MAX_SQRT_RATIO_MINUS_ONE;
    if (v <= kMinSqrtRatio) return uniswap_v3::MIN_SQRT_RATIO_PLUS_ONE;
    return integer_part(v);
}

std::optional<bool> UniswapV3NativeTxTransformer::swap_direction(const simulator::TxRequest& request,
                                                                 const simulator::ProtocolStates& states) const {
    return applicable_swap(apply_to_unprotected_only, request, states);
}

simulator::TxRequest UniswapV3NativeTxTransformer::transform(simulator::TxRequest&& request, double cost,
                                                             const simulator::ProtocolStates& states) const {
    const std::optional<bool> zero_for_one = swap_direction(request, states);
    if (!zero_for_one) return std::move(request);
    // The price is dereferenced unchecked, so a direction from swap_direction must come with a
    // native pool state for request.protocol.
    const U160 limit = estimate_execution_cost(*native_pool_sqrt_price(states, request.protocol), cost, *zero_for_one);
    set_limit(*request.payload, limit);
    return std::move(request);
}

std::optional<simulator::ExecutionCostInputs> NativeCostTransformer::inputs(
    const simulator::TxRequest& request, const simulator::SharedStateRef& shared) const {
    // Requests the settings do not act on get no inputs.
    const std::optional<bool> zero_for_one = settings_.swap_direction(request, shared.protocol_states);
    if (!zero_for_one) return std::nullopt;
    return simulator::ExecutionCostInputs{*zero_for_one};
}

simulator::TxRequest NativeCostTransformer::apply(simulator::TxRequest&& request, double cost,
                                                  const simulator::SimulationTime&, std::uint64_t,
                                                  const simulator::SharedStateRef& shared) const {
    // Time and block are ignored; only the cost and the protocol states matter.
    return settings_.transform(std::move(request), cost, shared.protocol_states);
}

const record::RecordDesc& describe(record::Tag<UniswapV3NativeTxTransformer>) {
    using T = UniswapV3NativeTxTransformer;
    // Built once, with apply_to_unprotected_only as its only field.
    static const auto desc = record::RecordBuilder<T>("UniswapV3NativeTxTransformer")
                                 .field("apply_to_unprotected_only", &T::apply_to_unprotected_only)
                                 .build();
    return desc;
}

// Written as the settings record, which read_native_cost_transformer reads back.
void NativeCostTransformer::write_record(record::Writer& w) const { record::write(w, settings_); }

Result<std::unique_ptr<simulator::ExecutionCostTransformer>, record::ReadError> read_native_cost_transformer(
    record::Reader& r) {
    // A read error returns early through OMBRELIX_TRY.
    const auto settings = OMBRELIX_TRY(record::read_new<UniswapV3NativeTxTransformer>(r));
    return std::unique_ptr<simulator::ExecutionCostTransformer>(std::make_unique<NativeCostTransformer>(settings));
}

}  // namespace ombrelix::protocols
