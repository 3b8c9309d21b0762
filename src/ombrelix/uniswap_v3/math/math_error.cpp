/*
 * Turns the pool math errors into text, a display form and a debug form for MathError and a fixed
 * string for each liquidity rule error.
 */
#include "ombrelix/uniswap_v3/math/math_error.hpp"

#include "ombrelix/core/debug_string.hpp"

namespace ombrelix::uniswap_v3 {

std::string MathError::text() const {
    switch (kind) {
        case Kind::DivisionByZero: return "division by zero";
        case Kind::Zero: return "zero";
        case Kind::Overflow: return "ovewrflow";
        // A null condition gives the prefix with nothing after it.
        case Kind::Custom: return std::string("failed condition: ") + (condition ? condition : "");
    }
    // Reached only for a kind outside the four enumerators, giving an empty string.
    return {};
}

std::string MathError::debug_text() const {
    switch (kind) {
        case Kind::DivisionByZero: return "DivisionByZero";
        case Kind::Zero: return "Zero";
        case Kind::Overflow: return "Overflow";
        case Kind::Custom: return "Custom(" + core::debug_quoted(condition ? condition : "") + ")";
    }
    return {};
}

// Any value other than LiquidityOverflow maps to "LS".
const char* text(LiquidityMathError e) { return e == LiquidityMathError::LiquidityOverflow ? "LA" : "LS"; }

const char* debug_text(LiquidityMathError e) {
    return e == LiquidityMathError::LiquidityOverflow ? "LiquidityOverflow" : "LiquidityUnderflow";
}

}  // namespace ombrelix::uniswap_v3
