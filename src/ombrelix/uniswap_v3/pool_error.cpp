/*
 * Turns any of the pool error's alternatives into its display text, which is also what equality
 * between two errors compares.
 */
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

std::string PoolError::text() const {
    struct Visitor {
        std::string operator()(const MathError& e) const { return e.text(); }
        std::string operator()(LiquidityMathError e) const { return uniswap_v3::text(e); }
        std::string operator()(const num::ConversionError& e) const { return e.text(); }
        std::string operator()(const Code& c) const { return c.text; }
        std::string operator()(const std::string& s) const { return s; }
    };
    // A code shows its literal and a plain message shows as it is; each typed error gives its own
    // text.
    return std::visit(Visitor{}, error_);
}

}  // namespace ombrelix::uniswap_v3
