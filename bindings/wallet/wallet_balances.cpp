// Wallet: balances, transfers and the Python metadata store. Amounts are in the token's smallest units, the
// units the wallet holds.
#include <optional>
#include <string>

#include "bindings/docstrings.hpp"
#include "bindings/py/interrupt.hpp"
#include "bindings/wallet/py_wallet.hpp"
#include "bindings/wallet/wallet_arguments.hpp"

namespace ombrelix::bindings {
namespace {

using simulator::Amount;
using ActionName = std::optional<std::string>;

// Gives the balance as a Python int of smallest units. It is Conversion when the balance is not a
// whole number of zero or more, and UninitializedWallet without a record.
Result<py::Ref, ModuleError> get_balance_of(const PyWallet& w, const py::Args& a) {
    // The token is read before the record is checked, so a bad symbol is reported even on a wallet
    // without a record.
    const core::TokenSymbol token = OMBRELIX_TRY(token_argument(a, 0));
    return amount_to_int(OMBRELIX_TRY(w.record())->balance(token).inner);
}

// The balance in whole tokens; 0.0 without metadata for the token.
Result<double, ModuleError> get_balance_of_float(const PyWallet& w, const py::Args& a) {
    const core::TokenSymbol token = OMBRELIX_TRY(token_argument(a, 0));
    return OMBRELIX_TRY(w.record())->balance_of_float(token);
}

// The amount as a double, unscaled (the metadata's decimals are not applied); 0.0 without metadata.
Result<double, ModuleError> get_float_representation(const PyWallet& w, const py::Args& a) {
    // The argument order is amount then token, the reverse of transfer_to's token then amount.
    const Amount amount = a.get<Amount>(0);
    const core::TokenSymbol token = OMBRELIX_TRY(token_argument(a, 1));
    const simulator::Wallet* wallet = OMBRELIX_TRY(w.record());
    // Only the presence of metadata for the token is checked and its decimals are never read, so
    // an amount of 1500 with metadata gives 1500.0.
    return wallet->tokens_metadata.contains(token) ? amount.inner.to_f64() : 0.0;
}

Result<bool, ModuleError> has_enough_balance(const PyWallet& w, const py::Args& a) {
    const Amount amount = a.get<Amount>(0);
    const core::TokenSymbol token = OMBRELIX_TRY(token_argument(a, 1));
    // When the call has no third argument, the engine receives no action name.
    const ActionName action = a.get_or<ActionName>(2, std::nullopt);
    return OMBRELIX_TRY(w.record())->has_enough_balance(amount, token, action);
}

Result<void, ModuleError> transfer_to(PyWallet& w, const py::Args& a) {
    const core::TokenSymbol token = OMBRELIX_TRY(token_argument(a, 0));
    const Amount amount = a.get<Amount>(1);
    const ActionName action = a.get_or<ActionName>(2, std::nullopt);
    // The record is fetched only after every argument is read, so argument errors come before
    // UninitializedWallet.
    simulator::Wallet* wallet = OMBRELIX_TRY(w.record());
    // engine_result makes the engine's WalletError a PyWalletError, which OMBRELIX_TRY passes up
    // as the module error of kind Wallet.
    OMBRELIX_TRY(engine_result(wallet->transfer_to(token, amount, action)));
    return {};
}

Result<void, ModuleError> transfer_from(PyWallet& w, const py::Args& a) {
    const core::TokenSymbol token = OMBRELIX_TRY(token_argument(a, 0));
    const Amount amount = a.get<Amount>(1);
    const ActionName action = a.get_or<ActionName>(2, std::nullopt);
    simulator::Wallet* wallet = OMBRELIX_TRY(w.record());
    // Goes through the engine's transfer_from_with_reason, which takes the action name along with
    // the token and amount.
    OMBRELIX_TRY(engine_result(wallet->transfer_from_with_reason(token, amount, action)));
    return {};
}

// Removes the holding (not the metadata); nothing on a wallet without a record.
Result<void, ModuleError> drop_token(PyWallet& w, const py::Args& a) {
    const core::TokenSymbol token = OMBRELIX_TRY(token_argument(a, 0));
    // Erasing a token that is not held changes nothing, so the call still succeeds;
    // py_metadata_objects and the engine metadata stay as they are.
    if (w.internal) w.internal->holdings.erase(token);
    return {};
}

Result<std::vector<std::string>, ModuleError> get_list_tokens(const PyWallet& w) {
    std::vector<std::string> tokens;
    // Symbols come in the holdings container's iteration order, and a token with metadata but no
    // holding is not listed.
    for (const auto& [symbol, amount] : OMBRELIX_TRY(w.record())->holdings) tokens.emplace_back(symbol.text());
    return tokens;
}

// The symbols whose metadata object is an instance of ombrelix.state.<class_name> (subclasses too); an
// isinstance that raises counts as no.
std::vector<std::string> tokens_of_state(const PyWallet& w, const char* class_name) {
    // The module and the class are looked up again on every call; nothing is cached.
    py::Ref state = py::Ref::check(PyImport_ImportModule("ombrelix.state"));
    py::Ref cls = py::Ref::check(PyObject_GetAttrString(state.get(), class_name));
    std::vector<std::string> tokens;
    // Only the Python metadata objects are scanned, not the holdings, and the result follows their
    // stored order.
    for (const auto& [symbol, object] : w.py_metadata_objects) {
        // PyObject_IsInstance gives 1, 0 or -1. On -1 the exception is cleared, so one misbehaving
        // object cannot fail the whole list.
        const int is_instance = PyObject_IsInstance(object.get(), cls.get());
        if (is_instance < 0) py::clear_raised_exception();
        if (is_instance == 1) tokens.push_back(symbol);
    }
    return tokens;
}

// Each of these two passes the name of a class in ombrelix.state for tokens_of_state to test
// against.
std::vector<std::string> get_cerc20_tokens(const PyWallet& w) { return tokens_of_state(w, "StateCERC20"); }
std::vector<std::string> get_scaled_tokens(const PyWallet& w) { return tokens_of_state(w, "StateScaledBalanceToken"); }

// The object given under exactly this text (not read as a symbol), or None.
py::Ref get_py_metadata(const PyWallet& w, const py::Args& a) {
    const std::string symbol = a.get<std::string>(0);
    // The first entry whose text equals the argument wins.
    for (const auto& [text, object] : w.py_metadata_objects) {
        if (text == symbol) return object;
    }
    // The absence of an entry is answered with None, not with an error.
    return py::to_py(py::None{});
}

}  // namespace

// Lists the balance methods for the Wallet class, each bound together with its docstring from
// docs::Wallet.
std::vector<PyMethodDef> wallet_balance_methods() {
    namespace doc = docs::Wallet;
    return {
        documented_method<&get_balance_of>(doc::get_balance_of),
        documented_method<&get_balance_of_float>(doc::get_balance_of_float),
        documented_method<&get_float_representation>(doc::get_float_representation),
        documented_method<&has_enough_balance>(doc::has_enough_balance),
        documented_method<&transfer_to>(doc::transfer_to),
        documented_method<&transfer_from>(doc::transfer_from),
        documented_method<&drop_token>(doc::drop_token),
        documented_method<&get_list_tokens>(doc::get_list_tokens),
        documented_method<&get_cerc20_tokens>(doc::get_cerc20_tokens),
        documented_method<&get_scaled_tokens>(doc::get_scaled_tokens),
        documented_method<&get_py_metadata>(doc::get_py_metadata),
    };
}

}  // namespace ombrelix::bindings
