#include "bindings/metrics/py_metric_name.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/metrics/py_metric_registry.hpp"
#include "bindings/module_error.hpp"
#include "bindings/py/slots.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/util/siphash13.hpp"

namespace ombrelix::bindings {
namespace {

Result<PyMetricName, ModuleError> make(const py::Args& a) {
    py::Borrowed<PyMetricRegistry> registry = a.get<py::Borrowed<PyMetricRegistry>>(0);
    const auto name = a.get<std::string>(1);
    auto field = fields::SimulationField::parse(*registry->inner.borrow(), name);
    if (!field) return err(ModuleError::from_error(ModuleErrorKind::MicroLanguage, field.error()));
    return PyMetricName{std::move(*field)};
}

std::string text_form(const PyMetricName& self) { return self.field.debug_text(); }

bool equal(const PyMetricName& a, const PyMetricName& b) { return a.field == b.field; }

// SipHash-1-3 with the key (0, 0) over the variant's index and the field's MessagePack form, which writes
// the members in order: the same in every process, and equal fields write equal bytes.
Py_hash_t hash(const PyMetricName& self) {
    util::SipHasher13 hasher;
    hasher.write_byte(static_cast<std::uint8_t>(self.field.index()));
    const record::Bytes packed = record::to_msgpack(self.field);
    hasher.write(std::span<const std::uint8_t>(packed.data(), packed.size()));
    const auto value = static_cast<Py_hash_t>(hasher.finish());
    return value == -1 ? -2 : value;
}

// The bytes of a bytes-like object, or of any sequence of integers from 0 to 255.
std::vector<std::uint8_t> data_argument(const py::Args& a) {
    PyObject* data = a.raw(0);
    if (PyBytes_Check(data)) {
        const auto bytes = py::bytes_of(data);
        return {bytes.begin(), bytes.end()};
    }
    if (PyByteArray_Check(data)) {
        const auto* start = reinterpret_cast<const std::uint8_t*>(PyByteArray_AS_STRING(data));
        return {start, start + PyByteArray_GET_SIZE(data)};
    }
    return a.get<std::vector<std::uint8_t>>(0);
}

Result<py::Ref, ModuleError> deserialize(const py::Args& a) {
    const std::vector<std::uint8_t> data = data_argument(a);
    auto field = record::from_msgpack<fields::SimulationField>(data);
    if (!field) return err(ModuleError(ModuleErrorKind::MsgpackDecode, field.error().text()));
    return py::wrap(PyMetricName{std::move(*field)});
}

// (MetricName.deserialize, (bytes,)). The callable comes from the class itself: nothing is imported into
// the user's __main__.
py::Ref reduce(const PyMetricName& self) {
    py::Ref deserializer =
        py::Ref::check(PyObject_GetAttrString(reinterpret_cast<PyObject*>(py::type_of<PyMetricName>()), "deserialize"));
    const record::Bytes packed = record::to_msgpack(self.field);
    py::Ref bytes = py::bytes_to_py(std::span<const std::uint8_t>(packed.data(), packed.size()));
    return py::to_py(std::make_tuple(std::move(deserializer), std::make_tuple(std::move(bytes))));
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyMetricName>() {
    using namespace bindings;
    ClassDef def = documented_class(docs::ombrelix::MetricName, "ombrelix", "ombrelix::metric_name::MetricName");
    def.frozen = true;
    def.methods = {
        method<&reduce>("__reduce__", "($self)", "", "MetricName"),
        documented_static<&deserialize>(docs::MetricName::deserialize),
    };
    def.slots = {constructor<&make>("MetricName", "(parameters, name)"), unary_slot<&text_form>(Py_tp_str),
                 equality<PyMetricName, &equal>(), hash_slot<&hash>()};
    return def;
}

}  // namespace ombrelix::py
