/*
 * Builds the Python constructor and properties of ObservableDescription. The constructor takes the
 * three lists by position, and each list is exposed as a read-write property.
 */
#include "bindings/metrics/py_observable_description.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/py/slots.hpp"

namespace ombrelix::bindings {
namespace {

using T = PyObservableDescription;
using Texts = std::vector<std::string>;

// The arguments are converted in member order (protocol ids, aggregation targets, aggregation
// outputs), and each must convert to a list of str.
T make(const py::Args& a) { return T{a.get<Texts>(0), a.get<Texts>(1), a.get<Texts>(2)}; }

// The getter returns a copy, so changing the returned Python list leaves the description as it
// was; only assigning through the property writes.
template <auto Field>
Texts get(const T& self) {
    return self.*Field;
}
// Assignment replaces the whole list; nothing is merged or checked.
template <auto Field>
void set(T& self, Texts value) {
    self.*Field = std::move(value);
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyObservableDescription>() {
    using namespace bindings;
    ClassDef def = documented_class(docs::ombrelix::ObservableDescription, "ombrelix",
                                    "ombrelix::observable_description::ObservableDescription");
    def.getset = {
        documented_property<&get<&T::protocol_ids>, &set<&T::protocol_ids>>(docs::ObservableDescription::protocol_ids),
        documented_property<&get<&T::aggregation_targets>, &set<&T::aggregation_targets>>(
            docs::ObservableDescription::aggregation_targets),
        documented_property<&get<&T::aggregation_outputs>, &set<&T::aggregation_outputs>>(
            docs::ObservableDescription::aggregation_outputs),
    };
    def.slots = {
        constructor<&make>("ObservableDescription", "(protocol_ids, aggregation_targets, aggregation_outputs)")};
    return def;
}

}  // namespace ombrelix::py
