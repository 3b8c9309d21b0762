// Wallet: construction, attributes, snapshots and the pickled form.
#include "bindings/wallet/py_wallet.hpp"

#include <unordered_map>

#include "bindings/docstrings.hpp"
#include "bindings/py/slots.hpp"
#include "bindings/wallet/holdings_map.hpp"
#include "bindings/wallet/py_lp_token_univ3.hpp"
#include "bindings/wallet/py_token_metadata.hpp"
#include "bindings/wallet/wallet_arguments.hpp"
#include "bindings/wallet/wallet_exchange.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/pickle_reading.hpp"
#include "ombrelix/simulator/wallet_form.hpp"

namespace ombrelix::bindings {

Result<const simulator::Wallet*, PyWalletError> PyWallet::record() const {
    if (!internal) return err(PyWalletError::UninitializedWallet{});
    return &*internal;
}

Result<simulator::Wallet*, PyWalletError> PyWallet::record() {
    if (!internal) return err(PyWalletError::UninitializedWallet{});
    return &*internal;
}

namespace {

// The (key, value) pairs of a dict whose keys are texts: TypeError for another object or another key. The
// items are taken first, so that converting a value (which may run Python code) cannot change the walk.
template <class Each>
void for_each_item(PyObject* dict, Each each) {
    if (!PyDict_Check(dict)) py::raise_cast_error(dict, "dict");
    py::Ref items = py::Ref::check(PyDict_Items(dict));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
        PyObject* item = PyList_GET_ITEM(items.get(), i);
        each(py::from_py<std::string>(PyTuple_GET_ITEM(item, 0)), PyTuple_GET_ITEM(item, 1));
    }
}

// The constructor's arguments as plain values, read in the order of the call's form.
struct WalletArguments {
    std::vector<std::pair<std::string, num::Decimal>> holdings;  // whole tokens
    std::unordered_map<std::string, PyTokenMetadata> tokens_metadata;
    std::vector<std::pair<std::string, py::Ref>> metadata_objects;
    std::vector<uniswap_v3::LPTokenUniv3> erc721_tokens;
    std::string actor_name;

    void read_holdings(PyObject* obj) {
        for_each_item(
            obj, [&](std::string key, PyObject* value) { holdings.emplace_back(std::move(key), parse_amount(value)); });
    }
    void read_tokens_metadata(PyObject* obj) {
        for_each_item(obj, [&](std::string key, PyObject* value) {
            tokens_metadata.insert_or_assign(std::move(key), *py::Borrowed<PyTokenMetadata>(value));
        });
    }
    void read_metadata_objects(PyObject* obj) {
        for_each_item(obj, [&](std::string key, PyObject* value) {
            py::downcast<PyTokenMetadata>(value);
            metadata_objects.emplace_back(std::move(key), py::Ref::borrow(value));
        });
    }
    void read_erc721_tokens(PyObject* obj) {
        for (const auto& token : py::from_py<std::vector<py::Borrowed<uniswap_v3::LPTokenUniv3>>>(obj)) {
            erc721_tokens.push_back(*token);
        }
    }
    void read_actor_name(PyObject* obj) { actor_name = py::from_py<std::string>(obj); }
};

// The engine record from the arguments: metadata first, then the holdings' symbols, then the actor's name.
Result<PyWallet, ModuleError> build(WalletArguments args) {
    auto metadata = OMBRELIX_TRY(convert_tokens_metadata(args.tokens_metadata));
    std::unordered_map<core::TokenSymbol, num::Decimal> holdings;
    for (const auto& [text, amount] : args.holdings) {
        holdings.insert_or_assign(OMBRELIX_TRY(parse_token_identifier(text)), amount);
    }
    auto actor = core::Identifier::create(args.actor_name);
    if (!actor) return err(PyWalletError(PyWalletError::IdentifierConversion{args.actor_name}));
    return PyWallet{simulator::Wallet::from_holdings(std::move(holdings), std::move(metadata),
                                                     std::move(args.erc721_tokens), std::move(actor).value()),
                    std::move(args.metadata_objects)};
}

// No arguments at all (the empty wallet that pickle and copy fill with __setstate__), keywords only, or the
// four values by position.
Result<PyWallet, ModuleError> make(const py::RawArgs& a) {
    WalletArguments args;
    if (a.positional() == 0 && !a.kwargs) return PyWallet{};
    if (a.positional() == 0) {
        args.read_holdings(a.required("holdings"));
        args.read_erc721_tokens(a.required("erc721_tokens"));
        args.read_tokens_metadata(a.required("tokens_metadata"));
        args.read_actor_name(a.required("actor_name"));
        args.read_metadata_objects(a.required("tokens_metadata"));
        return build(std::move(args));
    }
    if (a.positional() == 4 && !a.kwargs) {
        args.read_holdings(a.at(0));
        args.read_tokens_metadata(a.at(1));
        args.read_erc721_tokens(a.at(2));
        args.read_actor_name(a.at(3));
        args.read_metadata_objects(a.at(1));
        return build(std::move(args));
    }
    py::raise_type_error(
        "Wallet requires either 0 arguments or the following keyword arguments: holdings, tokens_metadata, "
        "erc721_tokens, and actor_name");
}

Result<py::Ref, ModuleError> tokens_metadata(const PyWallet& w) {
    const simulator::Wallet* wallet = OMBRELIX_TRY(w.record());
    std::vector<std::pair<std::string_view, py::Ref>> entries;
    for (const auto& [symbol, metadata] : wallet->tokens_metadata) {
        entries.emplace_back(symbol.text(), py::wrap(py_token_metadata(metadata)));
    }
    return py::to_py_dict(entries);
}

Result<std::string, ModuleError> actor_name(const PyWallet& w) {
    return std::string(OMBRELIX_TRY(w.record())->actor_name.text());
}

Result<bool, ModuleError> is_empty(const PyWallet& w) { return OMBRELIX_TRY(w.record())->holdings.empty(); }

std::string text_form(const PyWallet& w) {
    return "PyWallet(actor_name=" + (w.internal ? std::string(w.internal->actor_name.text()) : std::string()) + ")";
}

Result<py::Ref, ModuleError> get_state(const PyWallet& w) {
    const simulator::Wallet* wallet = OMBRELIX_TRY(w.record());
    WalletState state;
    for (const auto& [symbol, amount] : wallet->holdings) {
        state.holdings.emplace_back(symbol.text(), OMBRELIX_TRY(whole_units(amount.inner)));
    }
    return py::wrap(std::move(state));
}

// Replaces the holdings only; a wallet without a record stays as it is.
Result<void, ModuleError> restore_from_state(PyWallet& w, const py::Args& a) {
    const WalletState state = *a.get<py::Borrowed<WalletState>>(0);
    if (!w.internal) return {};
    simulator::Holdings holdings;
    for (const auto& [text, units] : state.holdings) {
        auto amount = num::Decimal::from_parts(units, 0, false);
        OMBRELIX_CHECK(amount.has_value(), "a wallet snapshot holds an amount beyond 96 bits");
        holdings.insert_or_assign(OMBRELIX_TRY(parse_token_identifier(text)), simulator::Amount{*amount});
    }
    w.internal->holdings = std::move(holdings);
    return {};
}

// The record as the engine would keep it: the metadata store holds the metadata objects' own `dumps`, so that
// pickle and copy carry the objects as get_wallet and insert_wallet do.
Result<py::Ref, ModuleError> pickled_state(const PyWallet& w) {
    const simulator::Wallet wallet = OMBRELIX_TRY(into_engine_wallet(w));
    return py::bytes_to_py(record::to_msgpack(wallet, record::MsgpackLayout{.named = true}));
}

// Fills or replaces the record, and the metadata objects with those its store's bytes give back. The state
// comes from Python's own unpickling (pickle, copy), which already runs what the pickle holding it names: its
// metadata bytes are as trusted as that pickle.
Result<void, ModuleError> set_pickled_state(PyWallet& w, const py::Args& a) {
    PyObject* state = a.raw(0);
    if (!PyBytes_Check(state))
        return err(PyWalletError(PyWalletError::Serialization{py::cast_error_text(state, "bytes")}));
    const simulator::PickleReading pickles(true);
    auto wallet = record::from_msgpack<simulator::Wallet>(py::bytes_of(state));
    if (!wallet) return err(PyWalletError(PyWalletError::Serialization{wallet.error().text()}));
    w = from_engine_wallet(std::move(wallet).value());
    return {};
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyWallet>() {
    using namespace bindings;
    namespace doc = docs::Wallet;
    ClassDef def = documented_class(docs::ombrelix::Wallet, "ombrelix", "ombrelix::wallet::PyWallet");
    def.subclassable = true;
    def.getset = {holdings_attribute(), documented_getter<&tokens_metadata>(doc::tokens_metadata),
                  documented_getter<&actor_name>(doc::actor_name)};
    def.methods = {
        documented_method<&is_empty>(doc::is_empty),
        documented_method<&get_state>(doc::get_state),
        documented_method<&restore_from_state>(doc::restore_from_state),
        method<&pickled_state>("__getstate__", "($self)", "", "Wallet"),
        method<&set_pickled_state>("__setstate__", "($self, state)", "", "Wallet"),
    };
    for (auto methods : {wallet_balance_methods(), wallet_position_methods()}) {
        def.methods.insert(def.methods.end(), methods.begin(), methods.end());
    }
    def.slots = {raw_constructor<&make>(), unary_slot<&text_form>(Py_tp_repr), unary_slot<&text_form>(Py_tp_str)};
    return def;
}

template <>
ClassDef class_def<bindings::WalletState>() {
    ClassDef def =
        bindings::documented_class(bindings::docs::ombrelix::WalletState, "ombrelix", "ombrelix::wallet::WalletState");
    def.subclassable = true;
    def.frozen = true;
    return def;
}

}  // namespace ombrelix::py
