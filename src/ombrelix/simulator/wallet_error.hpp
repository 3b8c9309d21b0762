#pragma once
// What a wallet operation can fail with.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/token_symbol.hpp"

namespace ombrelix::simulator {

// Why an amount could not be used.
enum class ConversionErrorKind : std::uint8_t { Overflow, Negative, NonInteger, NaN };

struct WalletErrorKinds {
    // Amounts are float views (whole tokens) of the amount asked for and of the balance.
    struct InsufficientBalances {
        double amount = 0.0;
        core::TokenSymbol token;
        double available = 0.0;
        core::Identifier actor_name;
        std::optional<std::string> action_name;
    };
    struct InsufficientLiquidity {
        std::string token_id;
        core::Identifier actor_name;
        std::optional<std::string> action_name;
    };
    struct MissingERC721 {
        std::string token_id;
        core::Identifier actor_name;
        std::optional<std::string> action_name;
    };
    struct Conversion {
        ConversionErrorKind kind;
    };
    struct MissingToken {
        std::string token_name;
    };

    using Kind = std::variant<InsufficientBalances, InsufficientLiquidity, MissingERC721, Conversion, MissingToken>;
};

class WalletError : public VariantError<WalletErrorKinds> {
public:
    using VariantError::VariantError;

    // "Insufficient balance: 2 USDC required, 1 available for actor alice action None", ...
    std::string text() const;
    // The variant's name and its fields in braces (Conversion(Negative)).
    std::string debug_text() const;
};

}  // namespace ombrelix::simulator
