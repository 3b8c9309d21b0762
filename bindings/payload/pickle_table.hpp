#pragma once
// Saving a simulator pickles the Python objects it holds (generators, protocols, payloads) together, by one
// pickler into one stream, so that an object held in two places, or one that another of them keeps a reference to (a
// generator that keeps its protocol object), is one object again when the document is read back.
//
// While a PickleTableWriting is open on the thread, a held object is written as its place in the table,
// {"place": i}, and the first one written after the table is sealed carries the table too:
// {"table": [the bytes of one dill pickler's dump of object 0, object 1, ... in turn], "place": i}. So a document is
// written twice: the first pass collects the objects in the order the document holds them (its text is thrown away),
// the table is sealed (pickled), and the second pass writes the document. A reader with a PickleTableReading open takes
// the table from the first reference it meets (the document's first in text order) and every later one from that table.
// A pickle on its own (held objects written outside a table, and every document written before tables) reads as it
// always did.
#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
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
    // The object's place, given on first sight before the table is sealed (the same object, the same place);
    // none for an object first seen after it.
    std::optional<std::uint64_t> place_of(PyObject* obj);
    // Pickles the objects collected (dill_dumps's error text when that fails).
    Result<void, std::string> seal();
    // The sealed table for the first reference written after seal(); none for every other.
    std::optional<std::vector<std::uint8_t>> take_table() { return std::exchange(table_, std::nullopt); }

private:
    std::vector<py::Ref> objects_;
    std::unordered_map<PyObject*, std::uint64_t> places_;
    bool sealed_ = false;
    std::optional<std::vector<std::uint8_t>> table_;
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
    // error texts).
    Result<HeldObject, std::string> object_at(const std::optional<std::vector<std::uint8_t>>& table,
                                              std::uint64_t place);

private:
    std::optional<std::vector<HeldObject>> objects_;
    PickleTableReading* previous_;
};

}  // namespace ombrelix::bindings
