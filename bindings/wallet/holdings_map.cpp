/*
 * Backs the Python HoldingsMap and its iterator. Each query borrows the wallet object through
 * read_wallet and runs a lambda over the engine's Wallet record, and Python objects are made only
 * after that borrow ends. Amounts become whole units through whole_units, so a holding that does
 * not convert fails get, [], values and items when they reach it, while len, keys and iteration
 * read only symbols or the count. Assigning through [] converts the key and value and then raises
 * AttributeError, and deleting raises NotImplementedError. holdings_attribute exposes a new map as
 * Wallet.holdings.
 */
#include "bindings/wallet/holdings_map.hpp"

#include <optional>
#include <utility>

#include "bindings/docstrings.hpp"
#include "bindings/py/slots.hpp"
#include "bindings/wallet/py_wallet.hpp"
#include "bindings/wallet/wallet_arguments.hpp"
#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/record/float_text.hpp"

namespace ombrelix::bindings {
namespace {

using Units = unsigned __int128;

// `read` on the wallet's record, under a shared borrow of the wallet object for that length only: it returns
// native values, from which Python objects are made after the borrow has ended.
template <class Read>
auto read_wallet(const HoldingsMap& m, Read read) -> std::invoke_result_t<Read, const simulator::Wallet&> {
    // The borrow lasts until read returns. A wallet without a record returns its error here, so
    // read never runs on a missing record.
    py::Borrowed<PyWallet> wallet(m.wallet.get());
    const simulator::Wallet* record = OMBRELIX_TRY(wallet->record());
    return read(*record);
}

// Every holding in the map's order, converted; the first that is no whole number of units fails the walk.
Result<std::vector<std::pair<std::string, Units>>, ModuleError> holdings_of(const HoldingsMap& m) {
    return read_wallet(
        m, [](const simulator::Wallet& w) -> Result<std::vector<std::pair<std::string, Units>>, ModuleError> {
            std::vector<std::pair<std::string, Units>> out;
            for (const auto& [symbol, amount] : w.holdings)
                out.emplace_back(symbol.text(), OMBRELIX_TRY(whole_units(amount.inner)));
            return out;
        });
}

// Reads symbols only, so keys and iteration work even when an amount would not convert.
Result<std::vector<std::string>, ModuleError> symbols_of(const HoldingsMap& m) {
    return read_wallet(m, [](const simulator::Wallet& w) -> Result<std::vector<std::string>, ModuleError> {
        std::vector<std::string> out;
        for (const auto& entry : w.holdings) out.emplace_back(entry.first.text());
        return out;
    });
}

// The units held of `token`, or nothing when the wallet has no holding of it.
Result<std::optional<Units>, ModuleError> units_of(const HoldingsMap& m, const core::TokenSymbol& token) {
    return read_wallet(m, [&](const simulator::Wallet& w) -> Result<std::optional<Units>, ModuleError> {
        // The lookup uses the parsed TokenSymbol, so the key text must parse before the wallet is
        // searched.
        const auto found = w.holdings.find(token);
        if (found == w.holdings.end()) return std::optional<Units>();
        return std::optional<Units>(OMBRELIX_TRY(whole_units(found->second.inner)));
    });
}

// A key argument given through a slot, which names its parameter itself.
std::string key_text(PyObject* key, const char* parameter) {
    try {
        // On failure, the pending Python error gets the parameter name as a prefix, and the same
        // exception is rethrown.
        return py::from_py<std::string>(key);
    } catch (const py::PyErrorSet&) {
        py::prefix_argument_error(parameter);
        throw;
    }
}

// The argument must be a PyWallet instance. The map keeps a reference to that object, not a copy
// of its holdings.
HoldingsMap make(const py::Args& a) { return HoldingsMap{a.get<py::Typed<PyWallet>>(0).object}; }

// The default, when given, is converted before the wallet is read, so a bad one fails for any key.
Result<py::Ref, ModuleError> get(const HoldingsMap& m, const py::Args& a) {
    const std::string key = a.get<std::string>(0);
    const auto fallback = a.get_or<std::optional<Units>>(1, std::nullopt);
    // A key that is no token identifier returns its parse error, not the default.
    const core::TokenSymbol token = OMBRELIX_TRY(parse_token_identifier(key));
    const std::optional<Units> units = OMBRELIX_TRY(units_of(m, token));
    if (units) return py::u128_to_py(*units);
    // Found units come before the default, and with neither the result is None. For example,
    // get("X") on an empty wallet gives None, and get("X", 3) gives 3.
    return fallback ? py::u128_to_py(*fallback) : py::to_py(py::None{});
}

Result<py::Ref, ModuleError> item(const HoldingsMap& m, PyObject* key) {
    const std::string text = key_text(key, "key");
    const core::TokenSymbol token = OMBRELIX_TRY(parse_token_identifier(text));
    const std::optional<Units> units = OMBRELIX_TRY(units_of(m, token));
    // The missing-key error carries the key text as given.
    if (!units) return err(PyWalletError(PyWalletError::KeyNotFound{text}));
    return py::u128_to_py(*units);
}

// Refused once its arguments have been read.
void set_item(HoldingsMap&, PyObject* key, PyObject* value) {
    // Both conversions run only so that a bad key or value raises its own error, prefixed with
    // _key or _value, before the read-only error.
    key_text(key, "_key");
    try {
        parse_amount(value);
    } catch (const py::PyErrorSet&) {
        py::prefix_argument_error("_value");
        throw;
    }
    py::raise(PyExc_AttributeError, "Holdings map is read-only");
}

// Raises whatever the key, which is never read.
void delete_item(PyObject*, PyObject*) { py::raise(PyExc_NotImplementedError, "can't delete item"); }

Result<std::size_t, ModuleError> length(const HoldingsMap& m) {
    return read_wallet(
        m, [](const simulator::Wallet& w) -> Result<std::size_t, ModuleError> { return w.holdings.size(); });
}

Result<std::vector<std::string>, ModuleError> keys(const HoldingsMap& m) { return symbols_of(m); }

Result<py::Ref, ModuleError> values(const HoldingsMap& m) {
    // Amounts are converted under the borrow inside holdings_of; the Python ints are made after it
    // ends.
    const auto holdings = OMBRELIX_TRY(holdings_of(m));
    std::vector<py::Ref> out;
    for (const auto& entry : holdings) out.push_back(py::u128_to_py(entry.second));
    return py::to_py(out);
}

Result<py::Ref, ModuleError> items(const HoldingsMap& m) {
    const auto holdings = OMBRELIX_TRY(holdings_of(m));
    std::vector<std::pair<std::string, py::Ref>> out;
    for (const auto& [symbol, units] : holdings) out.emplace_back(symbol, py::u128_to_py(units));
    return py::to_py(out);
}

// HoldingsMap(Ok([("USDC", 5)])), or HoldingsMap(Err(<the error's debug text>)) when a holding does not
// convert; never raises for a holding.
std::string text_form(const HoldingsMap& m) {
    const auto holdings = holdings_of(m);
    if (!holdings) return "HoldingsMap(Err(" + holdings.error().debug() + "))";
    std::string out = "HoldingsMap(Ok([";
    for (std::size_t i = 0; i < holdings->size(); ++i) {
        const auto& [symbol, units] = (*holdings)[i];
        // For example, holdings USDC 5 then ETH 2 in the map's order give HoldingsMap(Ok([("USDC",
        // 5), ("ETH", 2)])).
        out += (i > 0 ? ", (" : "(") + core::debug_quoted(symbol) + ", " + record::u128_text(units) + ")";
    }
    return out + "]))";
}

Result<py::Ref, ModuleError> iterate(const HoldingsMap& m) {
    // The iterator starts at 0 over its own vector. A wallet without a record fails here, at
    // iter(), not at the first next.
    return py::wrap(HoldingsMapIterator{OMBRELIX_TRY(symbols_of(m)), 0});
}

std::optional<std::string> next(HoldingsMapIterator& it) {
    // Once position reaches the end it stays there, so every later next reports exhaustion.
    if (it.position >= it.symbols.size()) return std::nullopt;
    return it.symbols[it.position++];
}

PyObject* holdings_getter(PyObject* self, void*) {
    return py::call_boundary(
        [&]() -> PyObject* {
            // The downcast only checks that self is a Wallet and its result is discarded. Even a
            // wallet without a record yields a map, and errors appear only when the map is used.
            py::downcast<PyWallet>(self);
            // release hands the new reference to the caller, because the getter returns an owned
            // object.
            return py::wrap(HoldingsMap{py::Ref::borrow(self)}).release();
        },
        nullptr);
}

}  // namespace

PyGetSetDef holdings_attribute() {
    const Doc& doc = docs::Wallet::holdings;
    // No setter and no closure, so Wallet.holdings cannot be assigned.
    return PyGetSetDef{doc.name, &holdings_getter, nullptr, attribute_doc(doc), nullptr};
}

}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::HoldingsMap>() {
    using namespace bindings;
    namespace doc = docs::HoldingsMap;
    ClassDef def = documented_class(docs::ombrelix::HoldingsMap, "", "ombrelix::wallet::holdings_map::HoldingsMap");
    def.thread_bound = true;
    def.methods = {
        documented_method<&get>(doc::get),
        documented_method<&keys>(doc::keys),
        documented_method<&values>(doc::values),
        documented_method<&items>(doc::items),
    };
    // The same text_form serves repr and str. A [] read goes through item, which raises on a
    // missing key, whereas get falls back to its default.
    def.slots = {
        constructor<&make>("HoldingsMap", docs::ombrelix::HoldingsMap.signature),
        len_slot<&length>(),
        subscript_slot<&item>(),
        ass_subscript_slot<&set_item, &delete_item>(),
        unary_slot<&iterate>(Py_tp_iter),
        unary_slot<&text_form>(Py_tp_repr),
        unary_slot<&text_form>(Py_tp_str),
    };
    return def;
}

template <>
ClassDef class_def<bindings::HoldingsMapIterator>() {
    ClassDef def = bindings::documented_class(bindings::docs::ombrelix::HoldingsMapIterator, "",
                                              "ombrelix::wallet::holdings_map::HoldingsMapIterator");
    // This class gets no constructor slot; its instances come only from iterate.
    def.slots = iterator_slots<&bindings::next>();
    return def;
}

}  // namespace ombrelix::py
