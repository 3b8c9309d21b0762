#pragma once
// The error of the wallet classes: an engine wallet error, or a Python value that does not make a wallet value.
// It reaches Python as the module error's wallet variant: ombrelix.PyWalletError "wallet: " + text().
#include <string>
#include <variant>

#include "bindings/module_error.hpp"
#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/simulator/wallet_error.hpp"

namespace ombrelix::bindings {

struct PyWalletErrorKinds {
    struct TokenSymbolConversion {
        std::string token;
    };
    struct IdentifierConversion {
        std::string ident;
    };
    struct Serialization {
        std::string error;
    };
    struct UninitializedWallet {};
    struct EthAddrConversion {
        std::string text;
    };
    struct KeyNotFound {
        std::string key;
    };

    using Kind = std::variant<simulator::WalletError, TokenSymbolConversion, IdentifierConversion, Serialization,
                              UninitializedWallet, KeyNotFound, EthAddrConversion>;
};

class PyWalletError : public VariantError<PyWalletErrorKinds> {
public:
    using VariantError::VariantError;

    // "Wallet error: Missing ERC721 token 7 ...", "TokenSymbol conversion error: A/B", ...
    std::string text() const;

    // Wallet errors travel as the module error (so OMBRELIX_TRY passes them up to a binding).
    operator ModuleError() const { return ModuleError(ModuleErrorKind::Wallet, text()); }
};

// An engine wallet operation's result, its error as the wallet error.
template <class T>
Result<T, PyWalletError> engine_result(Result<T, simulator::WalletError>&& result) {
    return std::move(result).map_error([](simulator::WalletError&& e) { return PyWalletError(std::move(e)); });
}

}  // namespace ombrelix::bindings
