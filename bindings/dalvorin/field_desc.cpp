/*
 * Registers FieldDesc with Python as a frozen class in module "ombrelix". Its three read-only
 * attributes return copies of the struct's name, doc and type. Each getter is paired with its
 * docstring from docs::FieldDesc, and doc and type may be absent.
 */
#include "bindings/dalvorin/field_desc.hpp"

#include "bindings/docstrings.hpp"

namespace ombrelix::bindings {
namespace {

std::string name(const FieldDesc& f) { return f.name; }
std::optional<std::string> doc(const FieldDesc& f) { return f.doc; }
std::optional<std::string> type(const FieldDesc& f) { return f.type; }

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::FieldDesc>() {
    using namespace bindings;
    ClassDef def;
    def.name = "FieldDesc";
    def.module = "ombrelix";
    def.native_path = "ombrelix::dalvorin::FieldDesc";
    def.frozen = true;
    def.getset = {documented_getter<&name>(docs::FieldDesc::name), documented_getter<&doc>(docs::FieldDesc::doc),
                  documented_getter<&type>(docs::FieldDesc::type)};
    return def;
}

}  // namespace ombrelix::py
