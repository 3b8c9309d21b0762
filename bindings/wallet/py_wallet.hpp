#pragma once
// The Python class Wallet: the engine's wallet record of one actor, held by value, or none in a wallet made
// without arguments until __setstate__ fills it; beside it the Python metadata objects the script gave,
// which pickle and copy carry as the engine does (wallet_exchange.hpp). WalletState is a snapshot of its holdings for
// restore_from_state.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/py/classes.hpp"
#include "bindings/wallet/py_wallet_error.hpp"
#include "ombrelix/simulator/wallet.hpp"

namespace ombrelix::bindings {

struct PyWallet {
    std::optional<simulator::Wallet> internal;
    // The objects given as token metadata, under the texts they were given under, in the dict's order.
    std::vector<std::pair<std::string, py::Ref>> py_metadata_objects;

    // The engine record; UninitializedWallet when there is none.
    Result<const simulator::Wallet*, PyWalletError> record() const;
    Result<simulator::Wallet*, PyWalletError> record();
};

// The amounts of a wallet's holdings in smallest units, by token symbol text.
struct WalletState {
    std::vector<std::pair<std::string, unsigned __int128>> holdings;
};

// The methods of Wallet kept beside the operations they bind: balances and transfers, position tokens.
std::vector<PyMethodDef> wallet_balance_methods();
std::vector<PyMethodDef> wallet_position_methods();

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PyWallet>();
template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::WalletState>();
