#pragma once
// The errors of the pool's integer math.
#include <cstdint>
#include <string>

namespace ombrelix::uniswap_v3 {

struct MathError {
    enum class Kind : std::uint8_t { DivisionByZero, Zero, Overflow, Custom };

    Kind kind;
    // For Custom: the source form of the condition that failed (a string literal).
    const char* condition = nullptr;

    static constexpr MathError division_by_zero() { return {Kind::DivisionByZero}; }
    static constexpr MathError zero() { return {Kind::Zero}; }
    static constexpr MathError overflow() { return {Kind::Overflow}; }
    static constexpr MathError failed(const char* condition) { return {Kind::Custom, condition}; }

    // "division by zero", "zero", "ovewrflow" (sic, the system's own text), "failed condition: " + condition.
    std::string text() const;
    // "DivisionByZero", "Zero", "Overflow", or "Custom" and the condition as a quoted text in parentheses.
    std::string debug_text() const;

    friend bool operator==(const MathError& a, const MathError& b) { return a.text() == b.text(); }
};

// The liquidity add-delta rule's errors: "LA" for an overflow past 2^128 - 1, "LS" below zero.
enum class LiquidityMathError : std::uint8_t { LiquidityOverflow, LiquidityUnderflow };

const char* text(LiquidityMathError e);
// "LiquidityOverflow", "LiquidityUnderflow".
const char* debug_text(LiquidityMathError e);

}  // namespace ombrelix::uniswap_v3
