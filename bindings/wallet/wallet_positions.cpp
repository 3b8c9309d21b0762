// Wallet: its Uniswap V3 position tokens and the ids issued from them. Tokens cross by copy both ways.
#include <optional>
#include <string>

#include "bindings/docstrings.hpp"
#include "bindings/wallet/py_lp_token_univ3.hpp"
#include "bindings/wallet/py_wallet.hpp"
#include "bindings/wallet/wallet_arguments.hpp"

namespace ombrelix::bindings {
namespace {

using uniswap_v3::LPTokenUniv3;
using ActionName = std::optional<std::string>;

// Copies the Python token's value, so later changes on either side do not reach the other.
LPTokenUniv3 token_argument_copy(const py::Args& a, size_t i) { return *a.get<py::Borrowed<LPTokenUniv3>>(i); }

// Appends a copy, even of a token already held. A wallet without a record refuses it rather than lose it.
Result<void, ModuleError> mint_erc721(PyWallet& w, const py::Args& a) {
    LPTokenUniv3 token = token_argument_copy(a, 0);
    OMBRELIX_TRY(w.record())->erc721_tokens.push_back(std::move(token));
    return {};
}

Result<void, ModuleError> replace_erc721_token(PyWallet& w, const py::Args& a) {
    LPTokenUniv3 token = token_argument_copy(a, 0);
    // Which held token gets replaced is decided by the engine's replace_erc721.
    OMBRELIX_TRY(w.record())->replace_erc721(std::move(token));
    return {};
}

Result<std::string, ModuleError> get_next_token_id(PyWallet& w, const py::Args& a) {
    const std::string token_id = a.get<std::string>(0);
    const std::string pool_name = a.get<std::string>(1);
    simulator::Wallet* wallet = OMBRELIX_TRY(w.record());
    // Both arguments are plain str values, and allocate_token_id's refusals come back as wallet
    // errors.
    return OMBRELIX_TRY(engine_result(wallet->allocate_token_id(token_id, pool_name)));
}

Result<py::Ref, ModuleError> get_erc721_token(const PyWallet& w, const py::Args& a) {
    const std::string token_id = a.get<std::string>(0);
    ActionName action = a.get_or<ActionName>(1, std::nullopt);
    const simulator::Wallet* wallet = OMBRELIX_TRY(w.record());
    // The engine gives a pointer into the wallet's tokens. It is used only within this call,
    // wrapped as a copy for Python.
    const LPTokenUniv3* token = OMBRELIX_TRY(engine_result(wallet->erc721_token(token_id, std::move(action))));
    return py::wrap(*token);
}

// Filters erc721_tokens in stored order by the predicate, wrapping a copy of each kept token; a
// wallet without a record gives UninitializedWallet.
template <class Keep>
Result<std::vector<py::Ref>, ModuleError> tokens_where(const PyWallet& w, Keep keep) {
    std::vector<py::Ref> tokens;
    for (const LPTokenUniv3& token : OMBRELIX_TRY(w.record())->erc721_tokens) {
        if (keep(token)) tokens.push_back(py::wrap(token));
    }
    return tokens;
}

Result<std::vector<py::Ref>, ModuleError> get_erc721_tokens(const PyWallet& w) {
    // Every token is kept.
    return tokens_where(w, [](const LPTokenUniv3&) { return true; });
}

Result<std::vector<py::Ref>, ModuleError> get_erc721_tokens_for_pool_name(const PyWallet& w, const py::Args& a) {
    const std::string pool_name = a.get<std::string>(0);
    // Pool names are compared exactly, so an unknown pool gives an empty list rather than an
    // error.
    return tokens_where(w, [&](const LPTokenUniv3& token) { return token.pool_name == pool_name; });
}

// [tick_lower, tick_upper] as stored (not sorted).
Result<std::vector<std::int32_t>, ModuleError> get_token_id_tick_range(const PyWallet& w, const py::Args& a) {
    const std::string token_id = a.get<std::string>(0);
    ActionName action = a.get_or<ActionName>(1, std::nullopt);
    const simulator::Wallet* wallet = OMBRELIX_TRY(w.record());
    const LPTokenUniv3* token = OMBRELIX_TRY(engine_result(wallet->erc721_token(token_id, std::move(action))));
    // Gives two elements in stored order; a token stored with ticks -600 and 600 gives [-600,
    // 600].
    return std::vector<std::int32_t>{token->tick_lower, token->tick_upper};
}

// Compares the given token's liquidity (not a stored token's) with the amount.
Result<void, ModuleError> has_enough_liquidity(const PyWallet& w, const py::Args& a) {
    const LPTokenUniv3 token = token_argument_copy(a, 0);
    // The amount is signed and unbounded, so a negative amount or one beyond 64 bits reaches the
    // engine as a sign plus a magnitude.
    const auto amount = a.get<simulator::SignedBigInt>(1);
    ActionName action = a.get_or<ActionName>(2, std::nullopt);
    const simulator::Wallet* wallet = OMBRELIX_TRY(w.record());
    // Success returns None; too little liquidity shows only as the engine's wallet error.
    OMBRELIX_TRY(engine_result(wallet->has_enough_liquidity(token, amount, std::move(action))));
    return {};
}

}  // namespace

// Lists the position methods for the Wallet class, each bound together with its docstring from
// docs::Wallet.
std::vector<PyMethodDef> wallet_position_methods() {
    namespace doc = docs::Wallet;
    return {
        documented_method<&mint_erc721>(doc::mint_erc721),
        documented_method<&replace_erc721_token>(doc::replace_erc721_token),
        documented_method<&get_next_token_id>(doc::get_next_token_id),
        documented_method<&get_erc721_token>(doc::get_erc721_token),
        documented_method<&get_erc721_tokens>(doc::get_erc721_tokens),
        documented_method<&get_erc721_tokens_for_pool_name>(doc::get_erc721_tokens_for_pool_name),
        documented_method<&get_token_id_tick_range>(doc::get_token_id_tick_range),
        documented_method<&has_enough_liquidity>(doc::has_enough_liquidity),
    };
}

}  // namespace ombrelix::bindings
