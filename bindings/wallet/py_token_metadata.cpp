#include "bindings/wallet/py_token_metadata.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/py/slots.hpp"
#include "bindings/wallet/pickled_form.hpp"
#include "bindings/wallet/wallet_arguments.hpp"

namespace ombrelix::bindings {

const record::RecordDesc& describe(record::Tag<PyTokenMetadata>) {
    using T = PyTokenMetadata;
    static const auto desc = record::RecordBuilder<T>("PyTokenMetadata")
                                 .field("name", &T::name)
                                 .field("symbol", &T::symbol)
                                 .field("decimals", &T::decimals)
                                 .build();
    return desc;
}

PyTokenMetadata py_token_metadata(const simulator::TokenMetadata& metadata) {
    return {std::string(metadata.name.view()), std::string(metadata.symbol.text()), metadata.decimals};
}

Result<simulator::TokenMetadata, PyWalletError> convert_token_metadata(const PyTokenMetadata& metadata) {
    core::TokenSymbol symbol = OMBRELIX_TRY(parse_token_identifier(metadata.symbol));
    return simulator::TokenMetadata{core::SharedStr(metadata.name), std::move(symbol), metadata.decimals};
}

Result<std::unordered_map<core::TokenSymbol, simulator::TokenMetadata>, PyWalletError> convert_tokens_metadata(
    const std::unordered_map<std::string, PyTokenMetadata>& metadata) {
    std::unordered_map<core::TokenSymbol, simulator::TokenMetadata> out;
    for (const auto& [key, value] : metadata) {
        core::TokenSymbol symbol = OMBRELIX_TRY(parse_token_identifier(key));
        out.insert_or_assign(std::move(symbol), OMBRELIX_TRY(convert_token_metadata(value)));
    }
    return out;
}

namespace {

using T = PyTokenMetadata;

// Three positional arguments, keywords only (name, symbol, decimals looked up in this order; others
// ignored), or nothing at all: the empty metadata that pickle and copy fill with __setstate__.
T make(const py::RawArgs& a) {
    if (a.positional() == 3 && !a.kwargs) {
        return {py::from_py<std::string>(a.at(0)), py::from_py<std::string>(a.at(1)),
                py::from_py<std::uint8_t>(a.at(2))};
    }
    if (a.positional() == 0 && a.kwargs) {
        std::string name = py::from_py<std::string>(a.required("name"));
        std::string symbol = py::from_py<std::string>(a.required("symbol"));
        return {std::move(name), std::move(symbol), py::from_py<std::uint8_t>(a.required("decimals"))};
    }
    if (a.positional() == 0) return {};
    py::raise_type_error(
        "TokenMetadata requires either 3 positional arguments (name, symbol, decimals) or keyword arguments");
}

std::string name(const T& m) { return m.name; }
std::string symbol(const T& m) { return m.symbol; }
int decimals(const T& m) { return m.decimals; }

std::string text_form(const T& m) {
    return "TokenMetadata(name=" + m.name + ", symbol=" + m.symbol + ", decimals=" + std::to_string(m.decimals) + ")";
}

// The instance's own attributes, or null for TokenMetadata itself, which keeps none (a Python subclass does).
py::Ref attributes_of(PyObject* self) {
    if (Py_TYPE(self)->tp_dictoffset == 0) return {};
    return py::Ref::check(PyObject_GenericGetDict(self, nullptr));
}

// The record's bytes; for an instance of a Python subclass (bytes, a copy of its attributes), so that what a
// script set on it travels with it as it does with ombrelix.state's classes.
PyObject* get_state(PyObject* self, PyObject*) {
    return py::call_boundary(
        [&]() -> PyObject* {
            py::Ref record = pickled(*py::Borrowed<T>(self));
            py::Ref attributes = attributes_of(self);
            if (!attributes.get()) return record.release();
            py::Ref copied = py::Ref::check(PyDict_Copy(attributes.get()));
            return py::Ref::check(PyTuple_Pack(2, record.get(), copied.get())).release();
        },
        nullptr);
}

// Either form of get_state. The record is decoded whole before the attributes or any field change, so a
// record that does not read leaves the object as it was.
PyObject* set_state(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return py::call_boundary(
        [&]() -> PyObject* {
            const py::Args a(py::signature_of<&set_state>(), args, nargs, kwnames);
            PyObject* state = a.raw(0);
            PyObject* given = nullptr;
            if (PyTuple_Check(state) && PyTuple_GET_SIZE(state) == 2) {
                given = PyTuple_GET_ITEM(state, 1);
                state = PyTuple_GET_ITEM(state, 0);
            }
            T record = unpickled<T>(state);
            if (given) {
                py::Ref attributes = py::Ref::check(PyObject_GenericGetDict(self, nullptr));
                if (PyDict_Update(attributes.get(), given) < 0) py::throw_error_set();
            }
            *py::BorrowedMut<T>(self) = std::move(record);
            return py::to_py(py::None{}).release();
        },
        nullptr);
}

PyMethodDef get_state_method() {
    return PyMethodDef{"__getstate__", &get_state, METH_NOARGS,
                       py::keep_text(py::doc_with_signature("__getstate__", "($self)", ""))};
}

PyMethodDef set_state_method() {
    constexpr std::string_view params = "($self, state)";
    py::signature_of<&set_state>() = py::Signature::parse("TokenMetadata.__setstate__", params);
    return PyMethodDef{"__setstate__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&set_state)),
                       METH_FASTCALL | METH_KEYWORDS,
                       py::keep_text(py::doc_with_signature("__setstate__", params, ""))};
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyTokenMetadata>() {
    using namespace bindings;
    ClassDef def = documented_class(docs::ombrelix::TokenMetadata, "ombrelix", "ombrelix::wallet::PyTokenMetadata");
    def.subclassable = true;
    def.getset = {documented_getter<&name>(docs::TokenMetadata::name),
                  documented_getter<&symbol>(docs::TokenMetadata::symbol),
                  documented_getter<&decimals>(docs::TokenMetadata::decimals)};
    def.methods = {get_state_method(), set_state_method()};
    def.slots = {raw_constructor<&make>(), unary_slot<&text_form>(Py_tp_repr), unary_slot<&text_form>(Py_tp_str)};
    return def;
}

}  // namespace ombrelix::py
