/*
 * Read-only Python view of one iteration step. The block is returned as an integer and the time as
 * a UTC datetime. The observables form a dict of Decimal or None. A repr lists the same data in
 * stored order.
 */
#include "bindings/simulation/py_single_step_observables.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/py/classes.hpp"

namespace ombrelix::bindings {
namespace {

using T = PySingleStepObservables;

std::uint64_t block(const T& self) { return self.block; }
py::Ref time(const T& self) { return py::datetime_from_utc(self.time); }

// A new dict is built on each access. Decimals are made from the value's text, so no float
// rounding enters. If a name appears twice, the later entry overwrites the earlier one.
py::Ref observables(const T& self) {
    py::Ref dict = py::Ref::check(PyDict_New());
    for (const auto& [name, value] : self.observables) {
        // A missing value becomes None.
        py::Ref item = value ? py::make_decimal(value->to_string()) : py::to_py(py::None{});
        if (PyDict_SetItemString(dict.get(), name.c_str(), item.get()) < 0) py::throw_error_set();
    }
    return dict;
}

// For example: SingleStepObservables(block=7, time=<RFC 3339 time>, observables={'price': 1.5,
// 'fee': None}). Values are not quoted.
std::string text_form(const T& self) {
    std::string text = "SingleStepObservables(block=" + std::to_string(self.block) +
                       ", time=" + record::format_rfc3339(self.time) + ", observables={";
    bool first = true;
    for (const auto& [name, value] : self.observables) {
        if (!first) text += ", ";
        first = false;
        text += "'" + name + "': " + (value ? value->to_string() : std::string("None"));
    }
    return text + "})";
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PySingleStepObservables>() {
    using namespace bindings;
    namespace doc = docs::SingleStepObservables;
    ClassDef def = documented_class(docs::ombrelix::SingleStepObservables, "ombrelix",
                                    "ombrelix::simulator::SingleStepObservables");
    // Frozen: the getters are the only access, and no attribute can be set.
    def.frozen = true;
    def.getset = {documented_getter<&block>(doc::block), documented_getter<&time>(doc::time),
                  documented_getter<&observables>(doc::observables)};
    def.slots = {unary_slot<&text_form>(Py_tp_repr)};
    return def;
}

}  // namespace ombrelix::py
