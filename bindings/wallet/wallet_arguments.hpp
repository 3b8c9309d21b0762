#pragma once
// The readers shared by the wallet classes: token symbols and amounts from Python values, and holdings back
// as Python ints.
#include <string_view>

#include "bindings/py/args.hpp"
#include "bindings/wallet/py_wallet_error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/simulator/wallet.hpp"

namespace ombrelix::bindings {

// The text unchanged as a token symbol: TokenSymbolConversion (carrying the text) for an empty text or one
// holding "/". Addresses and composed names are symbols like any other text.
Result<core::TokenSymbol, PyWalletError> parse_token_identifier(std::string_view text);

// Argument i of a call (a str, else TypeError naming the argument) as a token symbol.
Result<core::TokenSymbol, PyWalletError> token_argument(const py::Args& a, size_t i);

// An amount from any object: an int within the signed 64-bit range exactly; anything else through the text
// str() gives for it (plain or scientific notation, or "nan"), so a float counts by its shortest text (0.1 is
// exactly 0.1). ValueError with the decimal reader's message for a text that is no number.
num::Decimal parse_amount(PyObject* obj);

// A holding as a whole number of smallest units; the module error Conversion as amount_to_int gives it.
Result<unsigned __int128, ModuleError> whole_units(const num::Decimal& amount);

// A holding as a Python int; the module error Conversion ("conversion error: Cannot convert NaN value to
// u128", negative, non-integer) when it is not a whole number of zero or more (either zero is 0).
Result<py::Ref, ModuleError> amount_to_int(const num::Decimal& amount);

}  // namespace ombrelix::bindings

namespace ombrelix::py {

// An amount argument: a.get<simulator::Amount>(i).
template <>
struct FromPy<simulator::Amount> {
    static simulator::Amount convert(PyObject* obj) { return simulator::Amount{bindings::parse_amount(obj)}; }
};

// An integer of any size and sign (an int, or an object with __index__).
template <>
struct FromPy<simulator::SignedBigInt> {
    static simulator::SignedBigInt convert(PyObject* obj);
};

}  // namespace ombrelix::py
