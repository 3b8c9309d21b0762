#pragma once
// Saving a simulator pickles the Python objects it holds (generators, protocols, payloads) together, by one
// pickler into one stream, so that an object held in two places, or one that another of them keeps a reference to (a
// generator that keeps its protocol object), is one object again when the document is read back.
//
// While a PickleTableWriting is open on the thread, a held object is written as its place in the table,
// {"place": i}, the places given in the order the document holds the objects, and the first one written carries
// the table too: {"table": [the bytes of one dill pickler's dump of object 0, object 1, ... in turn], "place": 0}.
// The document is written once: the first reference holds an empty table, whose place in the text the writer
// notes; once the whole document is written, seal_into pickles the objects collected and writes their bytes
// there. The text is the compact JSON that simulator_to_json writes.
//
// A reader with a PickleTableReading open unpickles the table where it meets it and takes every reference from it.
// A document's keys may come in any order, so a reference may come before the table: the reading then hands back an
// empty holder in its place (no reader uses a held object while the record is read) and asks, through
// read_again, for the record to be read once more, with the table already unpickled (the same objects, nothing
// unpickled twice). A pickle on its own (held objects written outside a table, and every document written before
// tables) reads as it always did, and a second reading takes it from the first.
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bindings/payload/held_object.hpp"
#include "bindings/py/ref.hpp"
#include "ombrelix/base/result.hpp"

namespace ombrelix::bindings {

class PickleTableWriting {
public:
    PickleTableWriting();
    ~PickleTableWriting();
    PickleTableWriting(const PickleTableWriting&) = delete;
    PickleTableWriting& operator=(const PickleTableWriting&) = delete;

    static PickleTableWriting* current();

    bool empty() const { return objects_.empty(); }
    // The object's place, given on first sight (the same object, the same place).
    std::uint64_t place_of(PyObject* obj);
    // Where the table's bytes go in the text: just inside the first reference's empty "table" array.
    void note_table_at(std::size_t offset) { table_at_ = offset; }
    // Pickles the objects collected into `text` at the noted place (dill_dumps's error text when that fails);
    // nothing for a document without any.
    Result<void, std::string> seal_into(std::string& text);

private:
    std::vector<py::Ref> objects_;
    std::unordered_map<PyObject*, std::uint64_t> places_;
    std::optional<std::size_t> table_at_;
    PickleTableWriting* previous_;
};

class PickleTableReading {
public:
    PickleTableReading();
    ~PickleTableReading();
    PickleTableReading(const PickleTableReading&) = delete;
    PickleTableReading& operator=(const PickleTableReading&) = delete;

    static PickleTableReading* current();

    // The object at `place`, the table unpickled from `table` when the reference carries it (dill_loads's
    // error texts). Before the table, in the first reading, an empty holder.
    Result<HeldObject, std::string> object_at(const std::optional<std::vector<std::uint8_t>>& table,
                                              std::uint64_t place);
    // A pickle on its own (dill_loads's error texts): unpickled in the first reading, the same object again in the
    // second, taken in the order the document holds them.
    Result<HeldObject, std::string> object_pickled_alone(const std::vector<std::uint8_t>& bytes);
    // Asked once the record is read, before anything uses what it holds: true when a reference came before the
    // table, and the record must be read once more (in which a reference before the table is refused).
    bool read_again();

private:
    std::optional<std::vector<HeldObject>> objects_;
    std::vector<HeldObject> alone_;
    std::size_t alone_taken_ = 0;
    bool table_in_this_reading_ = false;
    bool reference_before_table_ = false;
    bool second_reading_ = false;
    PickleTableReading* previous_;
};

}  // namespace ombrelix::bindings
