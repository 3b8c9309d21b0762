#pragma once
// The docstrings and text signatures of the Python module, from the one table bindings/docstrings.inc:
// `docs::risk_metrics::beta` is the entry of ombrelix.risk_metrics.beta, `docs::Wallet::transfer_to` that of
// the method Wallet.transfer_to. Register a function with `documented<&fn>(docs::area::name)`, a method with
// `documented_method<&fn>(docs::Class::name)` (a static method with `documented_static`), an attribute with
// `documented_getter<&get>(docs::Class::name)` (a writable one with `documented_property<&get, &set>`), and
// start a class's description with `documented_class(docs::area::Class, module, native_path)`.
#include <string>

#include "bindings/py/classes.hpp"
#include "bindings/py/slots.hpp"

namespace ombrelix::bindings {

struct Doc {
    const char* area;  // the module, or the class of a method
    const char* name;
    const char* signature;
    const char* text;
};

namespace docs {
#define OMBRELIX_DOC(area, entry, signature, text)              \
    namespace area {                                            \
    inline constexpr Doc entry{#area, #entry, signature, text}; \
    }
#include "bindings/docstrings.inc"
#undef OMBRELIX_DOC
}  // namespace docs

// A module function named, signed and documented by its table entry.
template <auto Fn>
PyMethodDef documented(const Doc& doc) {
    return py::function<Fn>(doc.name, doc.signature, doc.text);
}

// A method of the class the entry's area names.
template <auto Fn>
PyMethodDef documented_method(const Doc& doc) {
    return py::method<Fn>(doc.name, doc.signature, doc.text, doc.area);
}

// A method of the class the entry's area names that returns the object itself (py::chain_method).
template <auto Fn>
PyMethodDef documented_chain(const Doc& doc) {
    return py::chain_method<Fn>(doc.name, doc.signature, doc.text, doc.area);
}

// A static method of the class the entry's area names.
template <auto Fn>
PyMethodDef documented_static(const Doc& doc) {
    return py::static_method<Fn>(doc.name, doc.signature, doc.text, doc.area);
}

// An attribute's doc: its entry's text, or none at all (`__doc__` None) for an empty one.
inline const char* attribute_doc(const Doc& doc) { return *doc.text == '\0' ? nullptr : doc.text; }

// A read-only attribute of the class the entry's area names.
template <auto Get>
PyGetSetDef documented_getter(const Doc& doc) {
    return py::getter<Get>(doc.name, attribute_doc(doc));
}

// A writable attribute (py::property: a conversion error reads "argument 'value': ...").
template <auto Get, auto Set>
PyGetSetDef documented_property(const Doc& doc) {
    return py::property<Get, Set>(doc.name, attribute_doc(doc));
}

// A writable attribute whose conversion error names the attribute (py::named_property).
template <auto Get, auto Set>
PyGetSetDef documented_named_property(const Doc& doc) {
    return py::named_property<Get, Set>(doc.name, attribute_doc(doc));
}

// A class's doc text: its text signature line and doc, or the doc alone for a class without a signature.
inline std::string class_doc(const Doc& doc) {
    if (*doc.signature == '\0') return doc.text;
    return py::doc_with_signature(doc.name, doc.signature, doc.text);
}

// The common part of a class's description: its name, module and doc from its entry, its native path.
inline py::ClassDef documented_class(const Doc& doc, const char* module, const char* native_path) {
    py::ClassDef def;
    def.name = doc.name;
    def.module = module;
    def.doc = class_doc(doc);
    def.native_path = native_path;
    return def;
}

}  // namespace ombrelix::bindings
