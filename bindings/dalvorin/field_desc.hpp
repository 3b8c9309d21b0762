#pragma once
// FieldDesc: one column of a data provider's column object, as describe() lists it (name, doc, type hint).
#include <optional>
#include <string>

#include "bindings/py/classes.hpp"

namespace ombrelix::bindings {

struct FieldDesc {
    std::string name;
    std::optional<std::string> doc;
    std::optional<std::string> type;
};

}  // namespace ombrelix::bindings

namespace ombrelix::py {
template <>
ClassDef class_def<bindings::FieldDesc>();
}  // namespace ombrelix::py
