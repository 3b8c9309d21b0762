#pragma once
// The Python class TokenMetadata: the name, symbol and decimals of one token as scripts give them to a wallet
// and get them back. Its texts are free (the engine's record checks the symbol when a wallet takes it).
#include <cstdint>
#include <string>
#include <unordered_map>

#include "bindings/py/classes.hpp"
#include "bindings/wallet/py_wallet_error.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/token_metadata.hpp"

namespace ombrelix::bindings {

struct PyTokenMetadata {
    std::string name;
    std::string symbol;
    std::uint8_t decimals = 0;
};

// Written as name, symbol, decimals: an array of three (the pickled form), a map of three when named.
const record::RecordDesc& describe(record::Tag<PyTokenMetadata>);

PyTokenMetadata py_token_metadata(const simulator::TokenMetadata& metadata);

// The engine's record: the symbol read as a token symbol (TokenSymbolConversion with the text otherwise).
Result<simulator::TokenMetadata, PyWalletError> convert_token_metadata(const PyTokenMetadata& metadata);

// A wallet's metadata from the texts a script gave: each key and then its value's symbol read as token
// symbols; the first refused text fails the whole map. The key and the symbol need not be equal.
Result<std::unordered_map<core::TokenSymbol, simulator::TokenMetadata>, PyWalletError> convert_tokens_metadata(
    const std::unordered_map<std::string, PyTokenMetadata>& metadata);

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PyTokenMetadata>();
