/*
 * Backs the Python TokenInfo class. from_row turns a data::TokenInfo into a PyTokenInfo. The
 * frozen class exposes the five fields as getters, plus a to_dict method and one text shared by
 * repr and str.
 */
#include "bindings/dalvorin/py_token_info.hpp"

#include <fmt/format.h>

#include "bindings/docstrings.hpp"

namespace ombrelix::bindings {

PyTokenInfo PyTokenInfo::from_row(data::TokenInfo row) {
    // The address becomes lowercase hex text, and a missing name or symbol becomes "", so Python
    // never sees None for them.
    return {row.address.lower_hex(), std::move(row.name).value_or(""), std::move(row.symbol).value_or(""), row.decimals,
            row.verified};
}

namespace {

using T = PyTokenInfo;

std::string address(const T& t) { return t.address; }
std::string name(const T& t) { return t.name; }
std::string symbol(const T& t) { return t.symbol; }
// decimals is widened from one byte to int for the getter.
int decimals(const T& t) { return t.decimals; }
bool verified(const T& t) { return t.verified; }

// Keys follow field order, which the Python dict keeps.
py::Ref to_dict(const T& t) {
    return py::to_py_dict(std::vector<std::pair<const char*, py::Ref>>{
        {"address", py::to_py(t.address)},
        {"name", py::to_py(t.name)},
        {"symbol", py::to_py(t.symbol)},
        {"decimals", py::to_py(t.decimals)},
        {"verified", py::to_py(t.verified)},
    });
}

// verified is formatted by fmt as lowercase true or false, unlike Python's True and False.
std::string text(const T& t) {
    return fmt::format("TokenInfo(address='{}', name='{}', symbol='{}', decimals={}, verified={})", t.address, t.name,
                       t.symbol, t.decimals, t.verified);
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyTokenInfo>() {
    using namespace bindings;
    ClassDef def;
    def.name = "TokenInfo";
    def.module = "ombrelix";
    def.native_path = "ombrelix::dalvorin::TokenInfo";
    def.frozen = true;
    namespace doc = docs::TokenInfo;
    def.getset = {documented_getter<&address>(doc::address), documented_getter<&name>(doc::name),
                  documented_getter<&symbol>(doc::symbol), documented_getter<&decimals>(doc::decimals),
                  documented_getter<&verified>(doc::verified)};
    def.methods = {documented_method<&to_dict>(docs::TokenInfo::to_dict)};
    // repr and str share one text.
    def.slots = {unary_slot<&text>(Py_tp_repr), unary_slot<&text>(Py_tp_str)};
    return def;
}

}  // namespace ombrelix::py
