#pragma once
// Why a user-level pool action could not be resolved against its pool; its text is the transaction's
// error ("Invalid amount", "Negative amount", the tick math's "T", ...).
#include <cstdint>
#include <string>
#include <variant>

#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/num/conversion_error.hpp"
#include "ombrelix/uniswap_v3/math/math_error.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

struct ActionErrorKinds {
    struct InvalidAmount {  // a NaN amount
        friend bool operator==(const InvalidAmount&, const InvalidAmount&) = default;
    };
    struct DecimalOverflow {  // an amount the 96-bit mantissa cannot hold with the token's decimals
        friend bool operator==(const DecimalOverflow&, const DecimalOverflow&) = default;
    };
    struct NegativeAmount {
        friend bool operator==(const NegativeAmount&, const NegativeAmount&) = default;
    };
    struct OddDecimals {  // liquidity in token units for tokens whose decimals add up to an odd number
        friend bool operator==(const OddDecimals&, const OddDecimals&) = default;
    };
    struct InvalidPrice {  // a NaN or negative price
        friend bool operator==(const InvalidPrice&, const InvalidPrice&) = default;
    };
    struct InvalidBurnRatio {
        friend bool operator==(const InvalidBurnRatio&, const InvalidBurnRatio&) = default;
    };
    struct InvalidCollectRatio {
        friend bool operator==(const InvalidCollectRatio&, const InvalidCollectRatio&) = default;
    };
    struct OneTokenCannotFund {  // a mint sized by one token whose range that token alone cannot fund
        std::uint8_t token = 0;
        friend bool operator==(const OneTokenCannotFund&, const OneTokenCannotFund&) = default;
    };
    struct LiquidityOverflow {  // the first product of liquidity_for_amount0 / 1 beyond 256 bits
        std::uint8_t token = 0;
        MathError error;
        friend bool operator==(const LiquidityOverflow&, const LiquidityOverflow&) = default;
    };
    using Kind = std::variant<InvalidAmount, DecimalOverflow, NegativeAmount, OddDecimals, InvalidPrice,
                              InvalidBurnRatio, InvalidCollectRatio, OneTokenCannotFund, LiquidityOverflow, MathError,
                              PoolError, num::ConversionError>;
};

class ActionError : public VariantError<ActionErrorKinds> {
public:
    using VariantError::VariantError;

    std::string text() const;
};

}  // namespace ombrelix::uniswap_v3
