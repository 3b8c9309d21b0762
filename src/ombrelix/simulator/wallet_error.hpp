#pragma once
// What a wallet operation can fail with.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/token_symbol.hpp"

namespace ombrelix::simulator {

// Why an amount could not be used.
enum class ConversionErrorKind : std::uint8_t { Overflow, Negative, NonInteger, NaN };

class WalletError {
public:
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

    template <class K>
        requires(!std::is_same_v<std::decay_t<K>, WalletError> && std::is_constructible_v<Kind, K &&>)
    WalletError(K&& kind) : kind_(std::forward<K>(kind)) {}

    const Kind& kind() const noexcept { return kind_; }
    template <class K>
    const K* as() const noexcept {
        return std::get_if<K>(&kind_);
    }

    // "Insufficient balance: 2 USDC required, 1 available for actor alice action None", ...
    std::string text() const;
    // The variant's name and its fields in braces (Conversion(Negative)).
    std::string debug_text() const;

private:
    Kind kind_;
};

}  // namespace ombrelix::simulator
