/*
 * Defines the Python class StateERC721 over two strings, token_id and pool_name. It is built from
 * two positional strings or from both keywords, exposes each string as a read-only attribute, and
 * prints as StateERC721(token_id=..., pool_name=...) with the texts unquoted.
 */
#include "bindings/wallet/py_state_erc721.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/py/slots.hpp"

namespace ombrelix::bindings {
namespace {

// Two positional arguments without any keyword mapping, or keywords only.
StateERC721 make(const py::RawArgs& a) {
    if (a.positional() == 2 && !a.kwargs) return {py::from_py<std::string>(a.at(0)), py::from_py<std::string>(a.at(1))};
    if (a.positional() == 0 && a.kwargs) {
        // token_id is read first, so a missing or bad token_id raises before pool_name is looked
        // up.
        std::string token_id = py::from_py<std::string>(a.required("token_id"));
        return {std::move(token_id), py::from_py<std::string>(a.required("pool_name"))};
    }
    py::raise_type_error(
        "StateERC721 requires either 2 positional arguments (token_id, pool_name) or keyword arguments");
}

std::string token_id(const StateERC721& s) { return s.token_id; }
std::string pool_name(const StateERC721& s) { return s.pool_name; }
std::string text_form(const StateERC721& s) {
    return "StateERC721(token_id=" + s.token_id + ", pool_name=" + s.pool_name + ")";
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::StateERC721>() {
    using namespace bindings;
    ClassDef def = documented_class(docs::ombrelix::StateERC721, "ombrelix", "ombrelix::wallet::StateERC721");
    def.subclassable = true;
    // Frozen, with getters only, so a built instance keeps its two strings.
    def.frozen = true;
    def.getset = {documented_getter<&token_id>(docs::StateERC721::token_id),
                  documented_getter<&pool_name>(docs::StateERC721::pool_name)};
    def.slots = {raw_constructor<&make>(), unary_slot<&text_form>(Py_tp_repr), unary_slot<&text_form>(Py_tp_str)};
    return def;
}

}  // namespace ombrelix::py
