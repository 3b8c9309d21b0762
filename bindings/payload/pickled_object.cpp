/*
 * Turns held Python objects into their stored form with dill and back, and puts the table scheme
 * of pickle_table.hpp onto the record reader and writer. While a PickleTableWriting is open,
 * write_pickled writes a place reference; otherwise it writes whole dill.dumps bytes. read_pickled
 * sends a map to read_reference_after and a sequence either to the thread's PickleTableReading or
 * straight to dill_loads. Each function that calls into Python takes the interpreter lock itself
 * and turns a thrown PyErrorSet into an error text.
 */
#include "bindings/payload/pickled_object.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "bindings/module_error.hpp"
#include "bindings/payload/pickle_table.hpp"
#include "bindings/py/convert.hpp"
#include "bindings/py/interrupt.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::bindings {
namespace {

// The text of the Python exception being raised (cleared).
std::string raised_text() {
    // Taking the exception clears it, so no exception is left pending once its text is built.
    py::Ref exc = py::take_raised_exception();
    return exc ? exception_text(exc.get()) : std::string("SystemError: no exception was raised");
}

// dill's function `name` ("dumps", "loads"); the module is imported once and kept by the interpreter.
py::Ref dill_function(const char* name) {
    // Interned once; after the first import, PyImport_Import finds dill among the interpreter's
    // loaded modules.
    static PyObject* const dill_name = PyUnicode_InternFromString("dill");
    py::Ref module = py::Ref::check(PyImport_Import(dill_name));
    return py::Ref::check(PyObject_GetAttrString(module.get(), name));
}

std::vector<std::uint8_t> bytes_of_result(PyObject* result) {
    // A bytes or bytearray result is copied directly; anything else goes through the generic
    // conversion, which throws PyErrorSet when the value is not a byte sequence.
    if (PyBytes_Check(result) || PyByteArray_Check(result)) {
        const char* data = PyBytes_Check(result) ? PyBytes_AS_STRING(result) : PyByteArray_AS_STRING(result);
        const Py_ssize_t size = PyBytes_Check(result) ? PyBytes_GET_SIZE(result) : PyByteArray_GET_SIZE(result);
        return std::vector<std::uint8_t>(data, data + size);
    }
    return py::from_py<std::vector<std::uint8_t>>(result);
}

// dill's Pickler or Unpickler over a new io.BytesIO (holding `data` when given), and the stream.
std::pair<py::Ref, py::Ref> dill_over_stream(const char* kind, PyObject* data) {
    static PyObject* const io_name = PyUnicode_InternFromString("io");
    py::Ref io = py::Ref::check(PyImport_Import(io_name));
    py::Ref bytes_io = py::Ref::check(PyObject_GetAttrString(io.get(), "BytesIO"));
    // With data, the stream starts out holding those bytes for an Unpickler; without data, it
    // starts empty for a Pickler to write into.
    py::Ref stream =
        py::Ref::check(data ? PyObject_CallOneArg(bytes_io.get(), data) : PyObject_CallNoArgs(bytes_io.get()));
    py::Ref type = dill_function(kind);
    return {py::Ref::check(PyObject_CallOneArg(type.get(), stream.get())), stream};
}

// Inside a table (pickle_table.hpp): {"place": i}, the first reference with the "table" before it, empty
// until the table is sealed into the text.
void write_reference(record::Writer& w, PickleTableWriting& table, PyObject* obj) {
    // `first` must be read before place_of, because place_of makes the table non-empty.
    const bool first = table.empty();
    const std::uint64_t place = table.place_of(obj);
    w.begin_record("PickledObject", first ? 2 : 1);
    if (first) {
        w.field("table");
        w.begin_seq(0);
        // The offset is taken after begin_seq, so it lies inside the empty brackets; seal_into
        // later inserts the elements there.
        if (const std::optional<std::size_t> offset = w.output_offset()) {
            table.note_table_at(*offset);
        } else {
            // Only a writer that reports a text offset can be sealed afterwards, so any other
            // writer fails here.
            w.fail("a table of pickled objects is written only into a JSON text");
        }
        w.end_seq();
    }
    w.field("place");
    w.u64(place);
    w.end_record();
}

// The elements of a sequence of bytes whose head was read.
Result<std::vector<std::uint8_t>, record::ReadError> read_bytes_after(record::Reader& r, const record::Token& head) {
    const std::size_t level = r.depth();
    OMBRELIX_TRY(r.enter(head));
    std::vector<std::uint8_t> bytes;
    // The reservation is capped at 1 MiB, so a large declared length cannot force a large
    // allocation before any element has been read.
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
    return bytes;
}

Result<std::vector<std::uint8_t>, record::ReadError> read_bytes(record::Reader& r) {
    const record::Token head = OMBRELIX_TRY(r.next(record::Hint::Any));
    if (head.kind != record::Kind::Seq) return err(r.invalid_type(head, "a sequence"));
    return read_bytes_after(r, head);
}

// {"table": [...], "place": i} or {"place": i}, whose head was read, resolved in the table being read.
Result<HeldObject, record::ReadError> read_reference_after(record::Reader& r, const record::Token& head) {
    const std::size_t level = r.depth();
    OMBRELIX_TRY(r.enter(head));
    std::optional<std::vector<std::uint8_t>> table;
    std::optional<std::uint64_t> place;
    auto entries = [&]() -> record::Status {
        while (OMBRELIX_TRY(r.next_entry())) {
            const record::Token key = OMBRELIX_TRY(r.next(record::Hint::Ident));
            // Keys may come in either order; a repeated key overwrites the earlier value.
            if (key.kind == record::Kind::Str && key.text == "table") {
                table = OMBRELIX_TRY(read_bytes(r));
            } else if (key.kind == record::Kind::Str && key.text == "place") {
                std::uint64_t value = 0;
                OMBRELIX_TRY(record::Codec<std::uint64_t>::read(r, value));
                place = value;
            } else {
                return err(r.invalid_value(key, "`table` or `place`"));
            }
        }
        // The table is optional, since only the first reference carries it, but every reference
        // needs a place.
        if (!place) return err(r.error("missing field `place`"));
        return {};
    };
    record::Status status = entries();
    if (!status) return err(r.fail(std::move(status).error(), level));
    PickleTableReading* reading = PickleTableReading::current();
    // A reference can only be resolved while a PickleTableReading is open on this thread.
    if (reading == nullptr) return err(r.error("a pickled object's place outside a saved simulator"));
    auto object = reading->object_at(table, *place);
    if (!object.ok()) return err(r.error(std::move(object).error()));
    return std::move(object).value();
}

}  // namespace

Result<std::vector<std::uint8_t>, std::string> dill_dumps(PyObject* obj) {
    py::GilAcquire gil;
    py::Ref dumps;
    try {
        dumps = dill_function("dumps");
    } catch (const py::PyErrorSet&) {
        return err(raised_text());
    }
    py::Ref result = py::Ref::steal(PyObject_CallOneArg(dumps.get(), obj));
    // A failure inside dumps is reported as a module error with its traceback; import and
    // conversion failures give the bare exception text instead.
    if (!result) return err(ModuleError::from_failed_call().text());
    try {
        return bytes_of_result(result.get());
    } catch (const py::PyErrorSet&) {
        return err(raised_text());
    }
}

Result<HeldObject, std::string> dill_loads(const std::vector<std::uint8_t>& bytes) {
    // The permission is checked before the lock is taken or any bytes reach Python.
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

Result<std::vector<std::uint8_t>, std::string> dill_dumps_all(const std::vector<py::Ref>& objects) {
    py::GilAcquire gil;
    py::Ref pickler;
    py::Ref stream;
    try {
        std::tie(pickler, stream) = dill_over_stream("Pickler", nullptr);
    } catch (const py::PyErrorSet&) {
        return err(raised_text());
    }
    // Each dump call on the same pickler extends one stream and shares its memo, so an object met
    // a second time is written as a back-reference.
    static PyObject* const dump_name = PyUnicode_InternFromString("dump");
    for (const py::Ref& object : objects) {
        py::Ref done = py::Ref::steal(PyObject_CallMethodOneArg(pickler.get(), dump_name, object.get()));
        if (!done) return err(ModuleError::from_failed_call().text());
    }
    try {
        py::Ref value = py::Ref::check(PyObject_CallMethod(stream.get(), "getvalue", nullptr));
        return bytes_of_result(value.get());
    } catch (const py::PyErrorSet&) {
        return err(raised_text());
    }
}

Result<std::vector<HeldObject>, std::string> dill_loads_all(const std::vector<std::uint8_t>& bytes) {
    if (!PickleReading::allowed()) return err(std::string(kPicklesNotAllowedText));
    py::GilAcquire gil;
    py::Ref unpickler;
    py::Ref stream;
    try {
        py::Ref data = py::bytes_to_py(bytes);
        std::tie(unpickler, stream) = dill_over_stream("Unpickler", data.get());
    } catch (const py::PyErrorSet&) {
        return err(raised_text());
    }
    static PyObject* const load_name = PyUnicode_InternFromString("load");
    static PyObject* const tell_name = PyUnicode_InternFromString("tell");
    std::vector<HeldObject> objects;
    for (;;) {
        // Loading stops when the stream position reaches the end of the input: for 300 bytes
        // holding three pickles, tell returns 300 after the third load, and the three objects are
        // returned.
        py::Ref position = py::Ref::steal(PyObject_CallMethodNoArgs(stream.get(), tell_name));
        if (!position) return err(raised_text());
        const Py_ssize_t at = PyLong_AsSsize_t(position.get());
        if (at < 0 && PyErr_Occurred()) return err(raised_text());
        // An empty input returns an empty list without calling load.
        if (static_cast<std::size_t>(at) >= bytes.size()) return objects;
        py::Ref restored = py::Ref::steal(PyObject_CallMethodNoArgs(unpickler.get(), load_name));
        if (!restored) return err(ModuleError::from_failed_call().text());
        objects.push_back(HeldObject::steal(std::move(restored)));
    }
}

void write_bytes(record::Writer& w, const std::vector<std::uint8_t>& bytes) {
    w.begin_seq(bytes.size());
    // Each byte is written as an unsigned integer, so in JSON it appears as a number from 0 to
    // 255.
    for (const std::uint8_t b : bytes) w.u64(b);
    w.end_seq();
}

void write_pickled(record::Writer& w, PyObject* obj) {
    if (PickleTableWriting* table = PickleTableWriting::current()) {
        write_reference(w, *table, obj);
        return;
    }
    auto bytes = dill_dumps(obj);
    if (!bytes.ok()) {
        // The writer is marked failed, and a null takes the place of the byte sequence.
        w.fail(bytes.error());
        w.null();
        return;
    }
    write_bytes(w, bytes.value());
}

Result<HeldObject, record::ReadError> read_pickled(record::Reader& r) {
    const record::Token head = OMBRELIX_TRY(r.next(record::Hint::Any));
    // A map is a table reference and a sequence is a lone pickle; anything else is a type error.
    if (head.kind != record::Kind::Seq && head.kind != record::Kind::Map) {
        return err(r.invalid_type(head, "a sequence"));
    }
    // The permission is checked before any bytes are read or any reference is resolved.
    if (!PickleReading::allowed()) return err(r.error(kPicklesNotAllowedText));
    if (head.kind == record::Kind::Map) return read_reference_after(r, head);
    const std::vector<std::uint8_t> bytes = OMBRELIX_TRY(read_bytes_after(r, head));
    PickleTableReading* reading = PickleTableReading::current();
    // Inside a table reading, lone pickles go through that reading so a second reading reuses the
    // same objects; outside one, they are unpickled directly.
    auto restored = reading ? reading->object_pickled_alone(bytes) : dill_loads(bytes);
    if (!restored.ok()) return err(r.error(std::move(restored).error()));
    return std::move(restored).value();
}

record::Status PickledForm::read(record::Reader& r, HeldObject& out) {
    out = OMBRELIX_TRY(read_pickled(r));
    return {};
}

}  // namespace ombrelix::bindings
