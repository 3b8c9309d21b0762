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

py::Ref get_state(const T& m) { return pickled(m); }

// Decoded whole before any field changes, so a failure leaves the object as it was.
void set_state(T& m, const py::Args& a) { m = unpickled<T>(a.raw(0)); }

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
    def.methods = {
        method<&get_state>("__getstate__", "($self)", "", "TokenMetadata"),
        method<&set_state>("__setstate__", "($self, state)", "", "TokenMetadata"),
    };
    def.slots = {raw_constructor<&make>(), unary_slot<&text_form>(Py_tp_repr), unary_slot<&text_form>(Py_tp_str)};
    return def;
}

}  // namespace ombrelix::py
