/*
 * Converts a record::Value tree into new Python objects by recursion. json_to_py switches on the
 * value's kind and converts scalars directly. Sequences build a list and maps build a dict, and
 * each child goes through json_to_py again. Bytes and Ext have no JSON counterpart and end in
 * panic.
 */
#include "bindings/dalvorin/json_to_py.hpp"

#include "bindings/py/convert.hpp"

namespace ombrelix::bindings {
namespace {

// Python has no 128-bit integer type, so the bits are laid out lowest byte first; e.g. 0x0102
// gives bytes 02, 01, then fourteen zeros.
py::Ref i128_to_py(__int128 value) {
    unsigned char bytes[16];
    auto bits = static_cast<unsigned __int128>(value);
    for (auto& byte : bytes) {
        byte = static_cast<unsigned char>(bits);
        bits >>= 8;
    }
    return py::int_from_bytes(bytes, sizeof bytes, true);
}

py::Ref list_to_py(const record::Value& value) {
    const auto& items = value.items();
    // The list is made at its final size, and PyList_SET_ITEM takes over the reference each
    // converted element releases.
    py::Ref list = py::Ref::check(PyList_New(static_cast<Py_ssize_t>(items.size())));
    for (size_t i = 0; i < items.size(); ++i) {
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), json_to_py(items[i]).release());
    }
    return list;
}

py::Ref dict_to_py(const record::Value& value) {
    py::Ref dict = py::Ref::check(PyDict_New());
    for (size_t i = 0; i < value.map_size(); ++i) {
        py::Ref key = json_to_py(value.key(i));
        // PyDict_SetItem does not take the references, so both Refs drop their own afterwards. A
        // repeated key overwrites the earlier value but keeps the first key's position.
        if (PyDict_SetItem(dict.get(), key.get(), json_to_py(value.value(i)).get()) < 0) py::throw_error_set();
    }
    return dict;
}

}  // namespace

py::Ref json_to_py(const record::Value& value) {
    using record::Kind;
    switch (value.kind()) {
        case Kind::Null: return py::to_py(py::None{});
        case Kind::Bool: return py::to_py(value.as_bool());
        case Kind::U64: return py::to_py(value.as_u64());
        case Kind::I64: return py::to_py(value.as_i64());
        case Kind::U128: return py::u128_to_py(value.as_u128());
        case Kind::I128: return i128_to_py(value.as_i128());
        case Kind::F64: return py::to_py(value.as_f64());
        case Kind::Str: return py::to_py(value.text());
        case Kind::Seq: return list_to_py(value);
        case Kind::Map: return dict_to_py(value);
        case Kind::Bytes:
        case Kind::Ext: break;
    }
    // Reached only for Bytes and Ext, whose cases break out of the switch.
    panic("a pool call's arguments hold a value JSON has not");
}

}  // namespace ombrelix::bindings
