#pragma once
// The pool engine's one error value: every failure of the pool's math and state transitions. It displays
// one text (a short code such as "LOK", a math error's text, a conversion refusal or a plain message) and
// keeps the typed errors inspectable.
#include <string>
#include <variant>

#include "ombrelix/num/conversion_error.hpp"
#include "ombrelix/uniswap_v3/math/math_error.hpp"

namespace ombrelix::uniswap_v3 {

class PoolError {
public:
    // A short code in the manner of the core contracts ("AS", "LOK", "SPL", "TLU", "TLM", "TUM", "LO", "T",
    // "R", "OLD"); always a string literal.
    struct Code {
        const char* text;
    };

    PoolError(MathError e) : error_(e) {}
    PoolError(LiquidityMathError e) : error_(e) {}
    PoolError(num::ConversionError e) : error_(e) {}
    PoolError(Code c) : error_(c) {}
    static PoolError code(const char* code) { return PoolError(Code{code}); }
    static PoolError message(std::string text) { return PoolError(std::move(text)); }

    const MathError* math() const { return std::get_if<MathError>(&error_); }
    const LiquidityMathError* liquidity() const { return std::get_if<LiquidityMathError>(&error_); }
    const num::ConversionError* conversion() const { return std::get_if<num::ConversionError>(&error_); }

    std::string text() const;

    friend bool operator==(const PoolError& a, const PoolError& b) { return a.text() == b.text(); }

private:
    explicit PoolError(std::string text) : error_(std::move(text)) {}

    std::variant<MathError, LiquidityMathError, num::ConversionError, Code, std::string> error_;
};

}  // namespace ombrelix::uniswap_v3
