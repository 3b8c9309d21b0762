#include "bindings/payload/pickled_object.hpp"

#include <algorithm>

#include "bindings/module_error.hpp"
#include "bindings/py/convert.hpp"
#include "bindings/py/interrupt.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::bindings {
namespace {

thread_local DeepCopyScope* t_deep_copy = nullptr;

// The text of the Python exception being raised (cleared).
std::string raised_text() {
    py::Ref exc = py::take_raised_exception();
    return exc ? exception_text(exc.get()) : std::string("SystemError: no exception was raised");
}

// dill's function `name` ("dumps", "loads"); the module is imported once and kept by the interpreter.
py::Ref dill_function(const char* name) {
    static PyObject* const dill_name = PyUnicode_InternFromString("dill");
    py::Ref module = py::Ref::check(PyImport_Import(dill_name));
    return py::Ref::check(PyObject_GetAttrString(module.get(), name));
}

std::vector<std::uint8_t> bytes_of_result(PyObject* result) {
    if (PyBytes_Check(result) || PyByteArray_Check(result)) {
        const char* data = PyBytes_Check(result) ? PyBytes_AS_STRING(result) : PyByteArray_AS_STRING(result);
        const Py_ssize_t size = PyBytes_Check(result) ? PyBytes_GET_SIZE(result) : PyByteArray_GET_SIZE(result);
        return std::vector<std::uint8_t>(data, data + size);
    }
    return py::from_py<std::vector<std::uint8_t>>(result);
}

// A table place as the bytes of a pickle would stand: eight bytes, least significant first.
std::vector<std::uint8_t> place_bytes(std::uint64_t index) {
    std::vector<std::uint8_t> bytes(8);
    for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(index >> (8 * i));
    return bytes;
}

std::optional<std::uint64_t> place_of(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() != 8) return std::nullopt;
    std::uint64_t index = 0;
    for (std::size_t i = 0; i < 8; ++i) index |= std::uint64_t{bytes[i]} << (8 * i);
    return index;
}

void write_bytes(record::Writer& w, const std::vector<std::uint8_t>& bytes) {
    w.begin_seq(bytes.size());
    for (const std::uint8_t b : bytes) w.u64(b);
    w.end_seq();
}

}  // namespace

DeepCopyScope::DeepCopyScope(PyObject* memo) : memo_(memo), previous_(t_deep_copy) { t_deep_copy = this; }
DeepCopyScope::~DeepCopyScope() { t_deep_copy = previous_; }
DeepCopyScope* DeepCopyScope::current() { return t_deep_copy; }

std::optional<std::uint64_t> DeepCopyScope::add(PyObject* obj) {
    py::GilAcquire gil;
    static PyObject* const copy_name = PyUnicode_InternFromString("copy");
    py::Ref copy = py::Ref::steal(PyImport_Import(copy_name));
    py::Ref deepcopy = copy ? py::Ref::steal(PyObject_GetAttrString(copy.get(), "deepcopy")) : py::Ref();
    py::Ref copied =
        deepcopy ? py::Ref::steal(PyObject_CallFunctionObjArgs(deepcopy.get(), obj, memo_, nullptr)) : py::Ref();
    if (!copied) {
        py::Ref raised = py::Ref::steal(PyErr_GetRaisedException());
        if (!failure_) failure_ = std::move(raised);
        return std::nullopt;
    }
    copies_.push_back(std::move(copied));
    return copies_.size() - 1;
}

std::optional<HeldObject> DeepCopyScope::copy_at(std::uint64_t index) const {
    if (index >= copies_.size()) return std::nullopt;
    return HeldObject::borrow(copies_[index].get());
}

Result<std::vector<std::uint8_t>, std::string> dill_dumps(PyObject* obj) {
    py::GilAcquire gil;
    py::Ref dumps;
    try {
        dumps = dill_function("dumps");
    } catch (const py::PyErrorSet&) {
        return err(raised_text());
    }
    py::Ref result = py::Ref::steal(PyObject_CallOneArg(dumps.get(), obj));
    if (!result) return err(ModuleError::from_failed_call().text());
    try {
        return bytes_of_result(result.get());
    } catch (const py::PyErrorSet&) {
        return err(raised_text());
    }
}

Result<HeldObject, std::string> dill_loads(const std::vector<std::uint8_t>& bytes) {
    if (!PickleReading::allowed()) return err(std::string(kPicklesNotAllowedText));
    py::GilAcquire gil;
    py::Ref loads;
    py::Ref data;
    try {
        data = py::bytes_to_py(bytes);
        loads = dill_function("loads");
    } catch (const py::PyErrorSet&) {
        return err(raised_text());
    }
    py::Ref restored = py::Ref::steal(PyObject_CallOneArg(loads.get(), data.get()));
    if (!restored) return err(ModuleError::from_failed_call().text());
    return HeldObject::steal(std::move(restored));
}

void write_pickled(record::Writer& w, PyObject* obj) {
    if (DeepCopyScope* scope = DeepCopyScope::current()) {
        const std::optional<std::uint64_t> index = scope->add(obj);
        if (!index) {
            w.fail("deepcopy of a held Python object failed");
            w.null();
            return;
        }
        write_bytes(w, place_bytes(*index));
        return;
    }
    auto bytes = dill_dumps(obj);
    if (!bytes.ok()) {
        w.fail(bytes.error());
        w.null();
        return;
    }
    write_bytes(w, bytes.value());
}

Result<HeldObject, record::ReadError> read_pickled(record::Reader& r) {
    const std::size_t level = r.depth();
    const record::Token head = OMBRELIX_TRY(r.next(record::Hint::Any));
    if (head.kind != record::Kind::Seq) return err(r.invalid_type(head, "a sequence"));
    if (!PickleReading::allowed()) return err(r.error(kPicklesNotAllowedText));
    OMBRELIX_TRY(r.enter(head));
    std::vector<std::uint8_t> bytes;
    if (head.sized) bytes.reserve(std::min<std::size_t>(head.length, std::size_t{1} << 20));
    auto elements = [&]() -> record::Status {
        while (OMBRELIX_TRY(r.next_element())) {
            std::uint8_t b = 0;
            OMBRELIX_TRY(record::Codec<std::uint8_t>::read(r, b));
            bytes.push_back(b);
        }
        return {};
    };
    record::Status status = elements();
    if (!status) return err(r.fail(std::move(status).error(), level));
    if (const DeepCopyScope* scope = DeepCopyScope::current()) {
        const std::optional<std::uint64_t> index = place_of(bytes);
        std::optional<HeldObject> copy = index ? scope->copy_at(*index) : std::nullopt;
        if (!copy) return err(r.error("no deep copy of a held Python object at this place"));
        return std::move(*copy);
    }
    auto restored = dill_loads(bytes);
    if (!restored.ok()) return err(r.error(std::move(restored).error()));
    return std::move(restored).value();
}

record::Status PickledForm::read(record::Reader& r, HeldObject& out) {
    out = OMBRELIX_TRY(read_pickled(r));
    return {};
}

}  // namespace ombrelix::bindings
