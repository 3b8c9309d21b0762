#pragma once
// Python objects as records: a plain Python value (None, bool, int, float, str, bytes, sequences, sets and
// mappings, nested) is converted into a record::Value and read with the record layer's Python flavour, so a
// record declared once reads from Python objects with the messages of the other sources ("missing field
// `x`", "dict keys must have type str", "expected either a str or dict for enum"). The other way, a JSON
// value becomes the plain Python value a script expects.
#include <Python.h>

#include "bindings/py/ref.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/record/value_reader.hpp"

namespace ombrelix::py {

// The value of a Python object, converted whole:
// - None: null; bool: a boolean; int: an integer within the signed or unsigned 64-bit range (a larger one
//   fails); float: a number; str: a text; bytes and bytearray: bytes (JSON-valued fields refuse them);
// - list, tuple, set, frozenset and other sequences (collections.abc.Sequence): a sequence; dict and other
//   mappings (collections.abc.Mapping): a map in the mapping's order. A key that is not a str keeps its
//   own value (null when it has none), so that the Python flavour's reader refuses it by the key rule;
// - anything else fails with "unsupported type <name>"; nesting deeper than 128 levels (a list holding
//   itself) fails with "recursion limit exceeded".
// A Python exception raised on the way (a mapping whose items() raises) is left set and thrown as
// PyErrorSet.
Result<record::Value, record::ReadError> record_value_of(PyObject* obj);

// A mapping as the record `desc` reads it with the Python flavour, which skips unknown keys unread: only the
// values under its field names (and aliases) are converted, every other entry keeps its key with a null value,
// so an object no conversion takes may stand under a key the record does not know. A record with a flattened
// field, and anything but a mapping, is converted whole.
Result<record::Value, record::ReadError> record_fields_of(PyObject* obj, const record::RecordDesc& desc);

// The flavour of values made by record_value_of: the Python reader's texts, keys must be str.
record::ValueFlavor python_flavor();

// A record read from a Python object: its value read with python_flavor() (unknown keys skipped, required
// fields reported by name, tagged choices given as a str or a one-key mapping).
template <class T>
Result<T, record::ReadError> read_record(PyObject* obj) {
    const record::Value value = OMBRELIX_TRY(record_value_of(obj));
    record::ValueReader reader(value, python_flavor());
    return record::read_new<T>(reader);
}

// A JSON value as a plain Python value: object to dict, array to list, string to str, integer to int,
// number to float, boolean to bool, null to None. Bytes and extension values (which JSON values do not
// hold) become bytes.
Ref value_to_py(const record::Value& value);

}  // namespace ombrelix::py
