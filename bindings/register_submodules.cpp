// Submodule bodies of areas not built yet stay empty; each area replaces its stub with its own file.
#include "bindings/registration.hpp"

namespace ombrelix::bindings {

void register_implementations(py::ModuleBuilder&) {}

}  // namespace ombrelix::bindings
