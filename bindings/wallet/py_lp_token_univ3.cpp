/*
 * Defines the Python class LPTokenUniv3 over the engine's uniswap_v3::LPTokenUniv3, held by value.
 * The constructor takes all nine fields either by position or by keyword, and from_values converts
 * them in field order. Getters copy a field out, and only liquidity, the two fee growths and the
 * two owed amounts have setters. __reduce__ gives pickle and copy the type and the nine values,
 * while __getstate__ and __setstate__ exchange the MessagePack form from pickled_form.
 */
#include "bindings/wallet/py_lp_token_univ3.hpp"

#include <cmath>
#include <string>

#include "bindings/docstrings.hpp"
#include "bindings/py/slots.hpp"
#include "bindings/wallet/pickled_form.hpp"
#include "ombrelix/uniswap_v3/lp_token_univ3_form.hpp"

namespace ombrelix::bindings {
namespace {

using T = uniswap_v3::LPTokenUniv3;

// Keyword names in the order from_values reads its indices, so kFields[i] names value(i);
// reordering one without the other mismatches fields.
constexpr const char* kFields[] = {"token_id",
                                   "tick_lower",
                                   "tick_upper",
                                   "liquidity",
                                   "pool_name",
                                   "fee_growth_inside_0_last_x128",
                                   "fee_growth_inside_1_last_x128",
                                   "tokens_owed_0",
                                   "tokens_owed_1"};

// The nine fields from nine values in field order, converted in that order (the first failure is raised
// without an argument name).
template <class Value>
T from_values(Value value) {
    // Starts from a default token; a conversion that throws drops the partly filled token.
    T token;
    token.token_id = py::from_py<std::string>(value(0));
    token.tick_lower = py::from_py<std::int32_t>(value(1));
    token.tick_upper = py::from_py<std::int32_t>(value(2));
    // Liquidity and the two owed amounts are read as num::BigUint, and the fee growths as double.
    token.liquidity = py::from_py<num::BigUint>(value(3));
    token.pool_name = py::from_py<std::string>(value(4));
    token.fee_growth_inside_0_last_x128 = py::from_py<double>(value(5));
    token.fee_growth_inside_1_last_x128 = py::from_py<double>(value(6));
    token.tokens_owed_0 = py::from_py<num::BigUint>(value(7));
    token.tokens_owed_1 = py::from_py<num::BigUint>(value(8));
    return token;
}

// Nine positional arguments without any keyword mapping, or keywords only; nothing else (no empty call:
// pickle and copy go through __reduce__).
T make(const py::RawArgs& a) {
    // Any other positional count, or positional arguments mixed with keywords, reaches the
    // TypeError. With keywords only, a.required is asked for each name in field order, and extra
    // keywords are not checked here.
    if (a.positional() == 9 && !a.kwargs) return from_values([&](int i) { return a.at(i); });
    if (a.positional() == 0 && a.kwargs) return from_values([&](int i) { return a.required(kFields[i]); });
    py::raise_type_error("LPTokenUniv3 requires either 9 positional arguments or keyword arguments");
}

template <auto Field>
auto get(const T& token) -> std::decay_t<decltype(token.*Field)> {
    // Returns a copy, so changing the result in Python does not change the token; only the setters
    // do.
    return token.*Field;
}
template <auto Field, class V>
void set(T& token, V value) {
    // The value arrives already converted to V and is moved into the field.
    token.*Field = std::move(value);
}

std::string text_form(const T& t) {
    // Fee growths and owed amounts are left out, and texts are unquoted. For example, token_id 7,
    // pool_name P, ticks -10 and 10 and liquidity 5 give LPTokenUniv3(token_id=7, pool_name=P,
    // tick_lower=-10, tick_upper=10, liquidity=5).
    return "LPTokenUniv3(token_id=" + t.token_id + ", pool_name=" + t.pool_name +
           ", tick_lower=" + std::to_string(t.tick_lower) + ", tick_upper=" + std::to_string(t.tick_upper) +
           ", liquidity=" + t.liquidity.to_string() + ")";
}

// Field by field; doubles by IEEE comparison (a NaN fee growth is unequal even to itself).
bool equal(const T& a, const T& b) { return a == b; }

py::Ref get_state(const T& token) { return pickled(token); }
// unpickled decodes fully before the assignment, so a state that does not decode leaves the token
// unchanged.
void set_state(T& token, const py::Args& a) { token = unpickled<T>(a.raw(0)); }

// (LPTokenUniv3, the nine fields): pickle and copy rebuild a token through the positional constructor.
py::Ref reduce(const T& t) {
    // The BigUint fields are turned into Python objects explicitly; the other fields go through
    // the tuple conversion as they are.
    return py::to_py(
        std::make_tuple(py::Ref::borrow(reinterpret_cast<PyObject*>(py::type_of<T>())),
                        std::make_tuple(t.token_id, t.tick_lower, t.tick_upper, py::to_py(t.liquidity), t.pool_name,
                                        t.fee_growth_inside_0_last_x128, t.fee_growth_inside_1_last_x128,
                                        py::to_py(t.tokens_owed_0), py::to_py(t.tokens_owed_1))));
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<uniswap_v3::LPTokenUniv3>() {
    using namespace bindings;
    namespace doc = docs::LPTokenUniv3;
    ClassDef def = documented_class(docs::ombrelix::LPTokenUniv3, "ombrelix", "ombrelix::wallet::LPTokenUniv3");
    // Token id, ticks and pool name are read-only; the other five fields also have setters.
    def.getset = {
        documented_getter<&get<&T::token_id>>(doc::token_id),
        documented_getter<&get<&T::tick_lower>>(doc::tick_lower),
        documented_getter<&get<&T::tick_upper>>(doc::tick_upper),
        documented_property<&get<&T::liquidity>, &set<&T::liquidity, num::BigUint>>(doc::liquidity),
        documented_getter<&get<&T::pool_name>>(doc::pool_name),
        documented_property<&get<&T::fee_growth_inside_0_last_x128>, &set<&T::fee_growth_inside_0_last_x128, double>>(
            doc::fee_growth_inside_0_last_x128),
        documented_property<&get<&T::fee_growth_inside_1_last_x128>, &set<&T::fee_growth_inside_1_last_x128, double>>(
            doc::fee_growth_inside_1_last_x128),
        documented_property<&get<&T::tokens_owed_0>, &set<&T::tokens_owed_0, num::BigUint>>(doc::tokens_owed_0),
        documented_property<&get<&T::tokens_owed_1>, &set<&T::tokens_owed_1, num::BigUint>>(doc::tokens_owed_1),
    };
    // Registered with explicit signatures and no docstring text, under the class name
    // LPTokenUniv3.
    def.methods = {
        method<&get_state>("__getstate__", "($self)", "", "LPTokenUniv3"),
        method<&set_state>("__setstate__", "($self, state)", "", "LPTokenUniv3"),
        method<&reduce>("__reduce__", "($self)", "", "LPTokenUniv3"),
    };
    def.slots = {raw_constructor<&make>(), unary_slot<&text_form>(Py_tp_repr), unary_slot<&text_form>(Py_tp_str),
                 equality<T, &equal>()};
    return def;
}

}  // namespace ombrelix::py
