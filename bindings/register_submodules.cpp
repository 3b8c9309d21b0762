// Submodule bodies of areas not built yet stay empty; each area replaces its stub with its own file.
#include "bindings/py/module_error.hpp"
#include "bindings/registration.hpp"

namespace ombrelix::bindings {

void fill_implementations(py::ModuleBuilder&) {}
void fill_fee(py::ModuleBuilder&) {}
void fill_execution_cost(py::ModuleBuilder&) {}

void fill_dalvorin(py::ModuleBuilder& module) {
    // DalvorinDataProvider and BlockNumberOrTimestamp come first once the data provider is built.
    module.add("DalvorinDataProviderError",
               py::Ref::borrow(py::module_error_type(py::ModuleErrorKind::DalvorinDataProvider)));
}

void fill_test_common(py::ModuleBuilder&) {}

}  // namespace ombrelix::bindings
