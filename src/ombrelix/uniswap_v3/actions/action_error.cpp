/*
 * Turns each ActionError kind into its message. The plain kinds get fixed texts, the two kinds
 * that carry a token get a token-dependent text, and wrapped math, pool and conversion errors give
 * their own text.
 */
#include "ombrelix/uniswap_v3/actions/action_error.hpp"

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::uniswap_v3 {

std::string ActionError::text() const {
    return std::visit(
        Overloaded{
            [](const InvalidAmount&) -> std::string { return "Invalid amount"; },
            [](const DecimalOverflow&) -> std::string { return "Amount with decimal overflow"; },
            [](const NegativeAmount&) -> std::string { return "Negative amount"; },
            [](const OddDecimals&) -> std::string { return "Odd decimals is not supported yet"; },
            [](const InvalidPrice&) -> std::string { return "Invalid price"; },
            [](const InvalidBurnRatio&) -> std::string { return "Invalid amount ratio"; },
            [](const InvalidCollectRatio&) -> std::string { return "Invalid amount_ratio"; },
            [](const OneTokenCannotFund& e) -> std::string {
                // Token 0 picks the amount0 message; any other value picks the amount1 message.
                return e.token == 0 ? "Cannot mint with amount0 alone: the price is at or above the range"
                                    : "Cannot mint with amount1 alone: the price is at or below the range";
            },
            [](const LiquidityOverflow& e) {
                // Token 1 with a mul_div error gives "Overflow in liquidity_for_amount1: "
                // followed by that error's text.
                return "Overflow in liquidity_for_amount" + std::to_string(e.token) + ": " + e.error.text();
            },
            [](const MathError& e) { return e.text(); },
            [](const PoolError& e) { return e.text(); },
            [](const num::ConversionError& e) { return e.text(); },
        },
        kind());
}

}  // namespace ombrelix::uniswap_v3
