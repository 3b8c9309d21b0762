#include "bindings/py/slots.hpp"

#include <string>

#include "bindings/py/lookup.hpp"

namespace ombrelix::py {

PyObject* RawArgs::keyword(const char* name) const {
    if (!kwargs) return nullptr;
    return dict_item(kwargs, name);  // a key of a str subclass may raise from its `__eq__`
}

PyObject* RawArgs::required(const char* name) const {
    PyObject* value = keyword(name);
    if (!value) raise_type_error(std::string("Missing required argument: ") + name);
    return value;
}

}  // namespace ombrelix::py
