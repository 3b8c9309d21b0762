#pragma once
// How much a user-level collect asks for, tried in this order: fixed amounts ("amount0" and "amount1") or
// shares of what the position is owed ("amount_ratio_0" and "amount_ratio_1"). Its keys stand among the
// action's arguments; none matching fails with "data did not match any variant of untagged enum
// PyUniswapV3CollectAmount".
#include <cstdint>
#include <string>
#include <variant>

#include "ombrelix/num/amount_config.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/uniswap_v3/actions/action_error.hpp"
#include "ombrelix/uniswap_v3/actions/amount_ratio_config.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {

namespace collect_amount {
struct Normal {
    num::AmountConfig amount0;
    num::AmountConfig amount1;
    friend bool operator==(const Normal&, const Normal&) = default;
};
struct Ratio {
    AmountRatioConfig amount_ratio_0;
    AmountRatioConfig amount_ratio_1;
    friend bool operator==(const Ratio&, const Ratio&) = default;
};

const record::RecordDesc& describe(record::Tag<Normal>);
const record::RecordDesc& describe(record::Tag<Ratio>);
}  // namespace collect_amount

struct PyUniswapV3CollectAmount : std::variant<collect_amount::Normal, collect_amount::Ratio> {
    using variant::variant;

    // "Ratio { amount_ratio_0: AmountRatioConfig(Normal(0.5)), amount_ratio_1: ... }".
    std::string debug_text() const;

    friend bool operator==(const PyUniswapV3CollectAmount& a, const PyUniswapV3CollectAmount& b) {
        return static_cast<const variant&>(a) == static_cast<const variant&>(b);
    }
};

// The amounts to request, token0 first (its error is the one reported): Normal parses both amounts; Ratio
// takes each ratio, clamped to [0, 1], of what the position is owed (`owed0`, `owed1`, rounded down); a NaN
// ratio fails with "Invalid amount_ratio".
Result<AmountRequested, ActionError> resolve_collect_amounts(const PyUniswapV3CollectAmount& amount,
                                                             std::uint8_t decimals0, std::uint8_t decimals1,
                                                             const U128& owed0, const U128& owed1);

const record::EnumDesc& describe(record::Tag<PyUniswapV3CollectAmount>);

}  // namespace ombrelix::uniswap_v3
