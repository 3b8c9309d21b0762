#include "bindings/py/record_value.hpp"

#include <climits>
#include <functional>
#include <string>
#include <utility>

#include "bindings/py/convert.hpp"
#include "bindings/py/errors.hpp"
#include "bindings/py/interrupt.hpp"
#include "ombrelix/record/float_text.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::py {
namespace {

// As deep as the JSON reader nests: a Python value of more levels is almost always one that holds itself.
constexpr int kMaxDepth = 128;

using ValueResult = Result<record::Value, record::ReadError>;

// collections.abc.Sequence and collections.abc.Mapping, imported once and kept for the process.
struct AbstractTypes {
    PyObject* sequence = nullptr;
    PyObject* mapping = nullptr;
};

const AbstractTypes& abstract_types() {
    static AbstractTypes types = [] {
        Ref module = Ref::check(PyImport_ImportModule("collections.abc"));
        return AbstractTypes{Ref::check(PyObject_GetAttrString(module.get(), "Sequence")).release(),
                             Ref::check(PyObject_GetAttrString(module.get(), "Mapping")).release()};
    }();
    return types;
}

bool is_instance_of(PyObject* obj, PyObject* type) {
    const int found = PyObject_IsInstance(obj, type);
    if (found < 0) throw_error_set();
    return found == 1;
}

std::string type_name(PyObject* obj) {
    Ref name = Ref::steal(PyType_GetName(Py_TYPE(obj)));
    const char* utf8 = name ? PyUnicode_AsUTF8(name.get()) : nullptr;
    if (!utf8) {
        PyErr_Clear();
        return Py_TYPE(obj)->tp_name;
    }
    return utf8;
}

ValueResult int_value(PyObject* obj) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
    if (v == -1 && PyErr_Occurred()) throw_error_set();
    if (overflow == 0) return record::Value::integer(v);
    if (overflow > 0) {
        const unsigned long long u = PyLong_AsUnsignedLongLong(obj);
        if (!(u == static_cast<unsigned long long>(-1) && PyErr_Occurred())) return record::Value::u64(u);
        PyErr_Clear();
    }
    std::string digits;
    try {
        digits = "integer `" + str_of(obj) + "`";
    } catch (const PyErrorSet&) {
        clear_raised_exception();  // beyond the interpreter's limit on digits, or a subclass's own str()
        digits = "integer";
    }
    return err(record::ReadError(record::msg::invalid_type(digits, "an integer of at most 64 bits")));
}

ValueResult convert(PyObject* obj, int depth);

// The items of an iterable, in iteration order.
ValueResult items_value(PyObject* iterable, int depth) {
    Ref iterator = Ref::check(PyObject_GetIter(iterable));
    record::Value out = record::Value::seq();
    while (Ref item = Ref::steal(PyIter_Next(iterator.get()))) out.push(OMBRELIX_TRY(convert(item.get(), depth)));
    if (PyErr_Occurred()) throw_error_set();
    return out;
}

// A map key: a str as text, anything else as its own value or null, for the key rule of the reader.
record::Value key_value(PyObject* key, int depth) {
    if (PyUnicode_Check(key)) return record::Value::str(from_py<std::string>(key));
    auto converted = convert(key, depth);
    return converted.ok() ? std::move(converted).value() : record::Value();
}

// Whether the value under a key is converted; all of them unless a record's keys are given.
using KeyFilter = std::function<bool(const record::Value& key)>;

// The entries of a list of (key, value) pairs, as dict.items() and Mapping.items() give them.
ValueResult entries_value(PyObject* pairs, int depth, const KeyFilter& converted = nullptr) {
    Ref fast = Ref::check(PySequence_Fast(pairs, "items() must give a sequence"));
    record::Value out = record::Value::map();
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(fast.get()); ++i) {
        Ref pair = Ref::borrow(PySequence_Fast_GET_ITEM(fast.get(), i));
        PyObject* key = nullptr;
        PyObject* value = nullptr;
        if (!PyArg_ParseTuple(pair.get(), "OO", &key, &value)) throw_error_set();
        record::Value k = key_value(key, depth);
        const bool convert_value = !converted || converted(k);
        out.push_entry(std::move(k), convert_value ? OMBRELIX_TRY(convert(value, depth)) : record::Value());
    }
    return out;
}

// The items of a dict or another mapping (collections.abc.Mapping); null for anything else.
Ref mapping_items(PyObject* obj);

ValueResult convert(PyObject* obj, int depth) {
    if (obj == Py_None) return record::Value();
    if (PyBool_Check(obj)) return record::Value::boolean(obj == Py_True);
    if (PyLong_Check(obj)) return int_value(obj);
    if (PyFloat_Check(obj)) return record::Value::f64(PyFloat_AS_DOUBLE(obj));
    if (PyUnicode_Check(obj)) return record::Value::str(from_py<std::string>(obj));
    if (PyBytes_Check(obj)) return record::Value::bytes(std::string(PyBytes_AS_STRING(obj), PyBytes_GET_SIZE(obj)));
    if (PyByteArray_Check(obj))
        return record::Value::bytes(std::string(PyByteArray_AS_STRING(obj), PyByteArray_GET_SIZE(obj)));
    if (depth >= kMaxDepth) return err(record::ReadError("recursion limit exceeded"));
    // Containers are walked over a snapshot (items(), a tuple), so that Python code run on the way (an
    // abstract type test) cannot change what is being walked.
    if (PyDict_Check(obj)) return entries_value(Ref::check(PyDict_Items(obj)).get(), depth + 1);
    if (PyList_Check(obj) || PyTuple_Check(obj) || PyAnySet_Check(obj)) return items_value(obj, depth + 1);
    if (is_instance_of(obj, abstract_types().sequence)) return items_value(obj, depth + 1);
    if (Ref items = mapping_items(obj)) return entries_value(items.get(), depth + 1);
    return err(record::ReadError("unsupported type " + type_name(obj)));
}

Ref mapping_items(PyObject* obj) {
    if (PyDict_Check(obj)) return Ref::check(PyDict_Items(obj));
    if (is_instance_of(obj, abstract_types().mapping)) return Ref::check(PyMapping_Items(obj));
    return Ref();
}

bool names_field(const record::RecordDesc& desc, const record::Value& key) {
    if (!key.is_str()) return false;  // refused by the key rule, value unread
    for (const record::FieldDesc& field : desc.fields) {
        if (field.name == key.text()) return true;
        for (const std::string& alias : field.aliases)
            if (alias == key.text()) return true;
    }
    return false;
}

Ref map_to_py(const record::Value& value) {
    Ref dict = Ref::check(PyDict_New());
    for (std::size_t i = 0; i < value.map_size(); ++i) {
        if (PyDict_SetItem(dict.get(), value_to_py(value.key(i)).get(), value_to_py(value.value(i)).get()) < 0)
            throw_error_set();
    }
    return dict;
}

}  // namespace

Result<record::Value, record::ReadError> record_value_of(PyObject* obj) { return convert(obj, 0); }

Result<record::Value, record::ReadError> record_fields_of(PyObject* obj, const record::RecordDesc& desc) {
    Ref items = desc.has_flatten ? Ref() : mapping_items(obj);
    if (!items) return convert(obj, 0);
    return entries_value(items.get(), 1, [&](const record::Value& key) { return names_field(desc, key); });
}

record::ValueFlavor python_flavor() {
    record::ValueFlavor flavor = record::ValueFlavor::python();
    flavor.str_keys = true;
    return flavor;
}

Ref value_to_py(const record::Value& value) {
    switch (value.kind()) {
        case record::Kind::Null: return to_py(None{});
        case record::Kind::Bool: return to_py(value.as_bool());
        case record::Kind::U64: return to_py(value.as_u64());
        case record::Kind::I64: return to_py(value.as_i64());
        case record::Kind::U128: return u128_to_py(value.as_u128());
        case record::Kind::I128:
            return Ref::check(PyLong_FromString(record::i128_text(value.as_i128()).c_str(), nullptr, 10));
        case record::Kind::F64: return to_py(value.as_f64());
        case record::Kind::Str: return to_py(value.text());
        case record::Kind::Bytes:
        case record::Kind::Ext:
            return bytes_to_py({reinterpret_cast<const std::uint8_t*>(value.text().data()), value.text().size()});
        case record::Kind::Seq: {
            Ref list = Ref::check(PyList_New(static_cast<Py_ssize_t>(value.items().size())));
            for (std::size_t i = 0; i < value.items().size(); ++i)
                PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), value_to_py(value.items()[i]).release());
            return list;
        }
        case record::Kind::Map: return map_to_py(value);
    }
    return to_py(None{});
}

}  // namespace ombrelix::py
