#include "ombrelix/uniswap_v3/math/math_error.hpp"

namespace ombrelix::uniswap_v3 {

std::string MathError::text() const {
    switch (kind) {
        case Kind::DivisionByZero: return "division by zero";
        case Kind::Zero: return "zero";
        case Kind::Overflow: return "ovewrflow";
        case Kind::Custom: return std::string("failed condition: ") + (condition ? condition : "");
    }
    return {};
}

const char* text(LiquidityMathError e) {
    return e == LiquidityMathError::LiquidityOverflow ? "LA" : "LS";
}

}  // namespace ombrelix::uniswap_v3
