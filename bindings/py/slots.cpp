#include "bindings/py/slots.hpp"

#include <string>

namespace ombrelix::py {

PyObject* RawArgs::keyword(const char* name) const {
    if (!kwargs) return nullptr;
    PyObject* value = PyDict_GetItemString(kwargs, name);  // keys are texts: no lookup can raise
    return value;
}

PyObject* RawArgs::required(const char* name) const {
    PyObject* value = keyword(name);
    if (!value) raise_type_error(std::string("Missing required argument: ") + name);
    return value;
}

}  // namespace ombrelix::py
