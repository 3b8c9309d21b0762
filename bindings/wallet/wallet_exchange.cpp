/*
 * Moves wallets between their engine and Python forms. from_engine_wallet unpickles each admitted
 * metadata entry with pickle.loads and keeps the record as it is. into_engine_wallet copies the
 * record and refills its metadata store from each object's dumps(). An entry that fails either way
 * is left out with a warning, and the wallet still crosses.
 */
#include "bindings/wallet/wallet_exchange.hpp"

#include "bindings/py/interrupt.hpp"

#include "ombrelix/simulator/pickle_reading.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::bindings {
namespace {

// Logs the reason text exactly as the caller gives it.
void drop_metadata(const std::string& key, const std::string& why) {
    OMBRELIX_WARN("simulator::wallet", "Metadata object {} dropped: {}", key, why);
}

// Clears the raised exception and warns that the entry's object is left out.
void drop_metadata(const std::string& key) {
    // take_raised_exception removes the pending exception, so no exception is left set once this
    // returns.
    py::Ref raised = py::take_raised_exception();
    std::string text = "unknown error";
    if (raised.get()) {
        try {
            // If formatting the exception raises in turn, that second exception is cleared and the
            // text stays "unknown error".
            text = py::type_qualname(raised.get()) + ": " + py::str_of(raised.get());
        } catch (const py::PyErrorSet&) {
            py::clear_raised_exception();
        }
    }
    drop_metadata(key, text);
}

PyObject* pickle_loads() {
    // The reference is released from its Ref into this static, so it is never decremented and
    // pickle is imported only once.
    static PyObject* loads = nullptr;  // kept for the process
    if (!loads) {
        py::Ref pickle = py::Ref::check(PyImport_ImportModule("pickle"));
        loads = py::Ref::check(PyObject_GetAttrString(pickle.get(), "loads")).release();
    }
    return loads;
}

}  // namespace

PyWallet from_engine_wallet(simulator::Wallet wallet) {
    PyWallet out;
    for (const auto& [key, metadata] : wallet.user_metadata_store) {
        // Unpickling runs code: only bytes this process made, or read where pickles were allowed.
        if (!metadata.admitted) {
            // The refusal text stands where an exception's text would be.
            drop_metadata(key, simulator::kPicklesNotAllowedText);
            continue;
        }
        const auto& bytes = metadata.bytes;
        py::Ref data = py::bytes_to_py(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        // This gives a new reference, or null with an exception raised, which drop_metadata then
        // takes and clears.
        PyObject* object = PyObject_CallOneArg(pickle_loads(), data.get());
        if (!object) {
            drop_metadata(key);
            continue;
        }
        out.py_metadata_objects.emplace_back(key, py::Ref::steal(object));
    }
    // The record is moved in only after the loop, which still reads the wallet's metadata store.
    out.internal = std::move(wallet);
    return out;
}

Result<simulator::Wallet, PyWalletError> into_engine_wallet(const PyWallet& wallet) {
    const simulator::Wallet* record = OMBRELIX_TRY(wallet.record());
    // This is a copy, so the Python wallet itself is left unchanged.
    simulator::Wallet out = *record;
    // The store is cleared first so that an entry whose dumps fails does not keep its old bytes.
    out.user_metadata_store.clear();
    for (const auto& [key, object] : wallet.py_metadata_objects) {
        py::Ref dumped = py::Ref::steal(PyObject_CallMethod(object.get(), "dumps", nullptr));
        // PyBytes_FromObject also accepts bytes-like results such as a bytearray. When dumps
        // failed, the call is skipped and its exception is kept for drop_metadata.
        py::Ref bytes = py::Ref::steal(dumped.get() ? PyBytes_FromObject(dumped.get()) : nullptr);
        if (!bytes.get()) {
            drop_metadata(key);
            continue;
        }
        const auto data = py::bytes_of(bytes.get());
        out.user_metadata_store.insert_or_assign(
            key, simulator::PickledMetadata{std::vector<std::uint8_t>(data.begin(), data.end()), true});
    }
    return out;
}

}  // namespace ombrelix::bindings
