/*
 * Turns each kind of wallet error into one line of text. That text is what the conversion to the
 * module error carries to Python after "wallet: ".
 */
#include "bindings/wallet/py_wallet_error.hpp"

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::bindings {

std::string PyWalletError::text() const {
    using E = PyWalletError;
    // Each alternative of the kind variant gets its own prefix. An engine wallet error keeps the
    // engine's own text after "Wallet error: ", and the other kinds append the value they carry.
    return std::visit(Overloaded{
                          [](const simulator::WalletError& e) { return "Wallet error: " + e.text(); },
                          [](const E::TokenSymbolConversion& e) { return "TokenSymbol conversion error: " + e.token; },
                          [](const E::IdentifierConversion& e) { return "Identifier conversion error: " + e.ident; },
                          [](const E::Serialization& e) { return "Serialization error: " + e.error; },
                          [](const E::UninitializedWallet&) {
                              // This kind carries no data, so its text is fixed. It is built as
                              // std::string so that every lambda returns the same type, as
                              // std::visit requires.
                              return std::string("Uninitialized Wallet constructor without set_state");
                          },
                          [](const E::KeyNotFound& e) { return "Key not found map: `" + e.key + "`"; },
                          [](const E::EthAddrConversion& e) { return "EthAddr conversion error: " + e.text; },
                      },
                      kind());
}

}  // namespace ombrelix::bindings
