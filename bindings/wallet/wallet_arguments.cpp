/*
 * Reads wallet arguments from Python values and turns decimal holdings back into integers. Token
 * symbols go through core::TokenSymbol::create, and amounts are tried first as a 64-bit int and
 * otherwise read from their str() text. Big signed integers go through __index__. whole_units and
 * amount_to_int share one conversion to an unsigned 128-bit count, so both fail alike.
 */
#include "bindings/wallet/wallet_arguments.hpp"

#include "bindings/py/interrupt.hpp"

#include "ombrelix/num/u128_conversion.hpp"

namespace ombrelix::bindings {

Result<core::TokenSymbol, PyWalletError> parse_token_identifier(std::string_view text) {
    // Why create refused is not examined: any refusal becomes TokenSymbolConversion, carrying the
    // text as it was given.
    auto symbol = core::TokenSymbol::create(text);
    if (!symbol) return err(PyWalletError::TokenSymbolConversion{std::string(text)});
    return std::move(symbol).value();
}

Result<core::TokenSymbol, PyWalletError> token_argument(const py::Args& a, size_t i) {
    return parse_token_identifier(a.get<std::string>(i));
}

num::Decimal parse_amount(PyObject* obj) {
    if (PyLong_Check(obj) || PyIndex_Check(obj)) {
        // PyNumber_Index gives null when __index__ raises; that exception is cleared below and the
        // text path is tried instead.
        py::Ref index = py::Ref::steal(PyNumber_Index(obj));
        if (index) {
            int overflow = 0;
            // -1 is a valid result, so only -1 together with a raised exception marks failure. For
            // example, 2**70 sets overflow and falls through to its text "1180591620717411303424".
            const long long value = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
            if (!overflow && !(value == -1 && PyErr_Occurred())) return num::Decimal::from_i64(value);
        }
        py::clear_raised_exception();  // beyond 64 bits, or an __index__ that failed: read its text
    }
    const std::string text = py::str_of(obj);
    auto amount = num::Decimal::from_str(text);
    // Failure raises a Python ValueError here instead of returning a Result, so callers get an
    // Amount or an exception.
    if (!amount) py::raise_value_error(amount.error().text());
    return *amount;
}

Result<unsigned __int128, ModuleError> whole_units(const num::Decimal& amount) {
    auto whole = num::to_u128(amount);
    // The num error's own text becomes the text of the Conversion module error.
    if (!whole) return err(ModuleError(ModuleErrorKind::Conversion, whole.error().text()));
    return *whole;
}

Result<py::Ref, ModuleError> amount_to_int(const num::Decimal& amount) {
    return py::u128_to_py(OMBRELIX_TRY(whole_units(amount)));
}

}  // namespace ombrelix::bindings

namespace ombrelix::py {

simulator::SignedBigInt FromPy<simulator::SignedBigInt>::convert(PyObject* obj) {
    Ref index = Ref::check(PyNumber_Index(obj));
    // The sign is read first because from_py<num::BigUint> takes only a magnitude; -5 becomes
    // {true, 5}.
    const bool negative = _PyLong_Sign(index.get()) < 0;
    if (negative) index = Ref::check(PyNumber_Absolute(index.get()));
    return simulator::SignedBigInt{negative, from_py<num::BigUint>(index.get())};
}

}  // namespace ombrelix::py
