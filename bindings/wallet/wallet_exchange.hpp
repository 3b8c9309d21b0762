#pragma once
// Wallets crossing between the engine and Python code, and a Wallet's pickled form (pickle, copy) by the same
// way. The engine keeps a wallet's Python metadata objects as the bytes of each object's own `dumps`; Python
// gets them back through pickle.loads. Both run Python code, so callers do them outside any lending's lock.
// A metadata object that does not cross is left out, with the warning "Metadata object <key> dropped:
// <exception>" (target "simulator::wallet"); so are bytes not admitted (simulator::PickledMetadata), with the
// PickleReading refusal's text in place of the exception.
#include "bindings/wallet/py_wallet.hpp"

namespace ombrelix::bindings {

// The Python wallet of an engine wallet: its record as it is and an object per readable metadata entry.
PyWallet from_engine_wallet(simulator::Wallet wallet);
// The engine wallet of a Python wallet: its metadata store replaced by its objects' `dumps`.
// UninitializedWallet for a wallet made without arguments and never restored.
Result<simulator::Wallet, PyWalletError> into_engine_wallet(const PyWallet& wallet);

}  // namespace ombrelix::bindings
