#pragma once
// The stored form of a held Python object: the bytes of `dill.dumps(obj)` as a sequence of unsigned 8-bit
// integers (in JSON an array of numbers from 0 to 255; never a byte string, which the reader refuses); inside a
// saved simulator, its place in the document's table of pickled objects (pickle_table.hpp).
// Reading runs `dill.loads`, which runs code the bytes name: it is refused unless the thread reads inside a
// PickleReading scope that allows it (a text from an untrusted source must never reach it).
#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bindings/payload/held_object.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/simulator/pickle_reading.hpp"

namespace ombrelix::bindings {

// The thread's permission to unpickle and the refusal's text live with the engine's readers.
using simulator::kPicklesNotAllowedText;
using simulator::PickleReading;

// `dill.dumps(obj)`, taking the interpreter lock itself. The error text: the module error of the failed
// call ("Error binding: <exception>\n<traceback>") when dumps raises, otherwise the Python error's text
// ("ModuleNotFoundError: No module named 'dill'", "TypeError: Can't extract `str` to `Vec`").
Result<std::vector<std::uint8_t>, std::string> dill_dumps(PyObject* obj);
// `dill.loads(bytes)`, taking the interpreter lock itself; the same error texts, and kPicklesNotAllowedText
// outside an allowing scope.
Result<HeldObject, std::string> dill_loads(const std::vector<std::uint8_t>& bytes);

// The objects pickled in turn by one dill pickler into one stream, sharing its memo, so that an object met
// twice, or one that another refers to, is one object when the stream is read back; each is pickled as a
// whole pickle would hold it (dill restores a class of `__main__` as the class itself only at the top of a
// pickle). The same error texts as dill_dumps.
Result<std::vector<std::uint8_t>, std::string> dill_dumps_all(const std::vector<py::Ref>& objects);
// Every object of such a stream, in order; the same error texts as dill_loads.
Result<std::vector<HeldObject>, std::string> dill_loads_all(const std::vector<std::uint8_t>& bytes);

// Writes bytes as the sequence of unsigned 8-bit integers that pickles are stored as.
void write_bytes(record::Writer& w, const std::vector<std::uint8_t>& bytes);
// Writes the pickled object, or fails the writer with
// dill_dumps's error (a null stands in its place).
void write_pickled(record::Writer& w, PyObject* obj);
// Reads a pickled object and restores it: the reader's type error for anything but a sequence of bytes,
// kPicklesNotAllowedText outside an allowing scope, dill_loads's error.
Result<HeldObject, record::ReadError> read_pickled(record::Reader& r);

// The form of a field holding a Python object (`record::with<PickledForm>`).
struct PickledForm {
    static record::Status read(record::Reader& r, HeldObject& out);
    static void write(record::Writer& w, const HeldObject& obj) { write_pickled(w, obj.get()); }
};

}  // namespace ombrelix::bindings
