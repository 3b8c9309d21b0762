// The submodule dalvorin: the data provider, its query bound, then its error type.
#include "bindings/dalvorin/dalvorin_data_provider.hpp"
#include "bindings/dalvorin/py_block_number_or_timestamp.hpp"
#include "bindings/module_error.hpp"
#include "bindings/registration.hpp"

namespace ombrelix::bindings {

void register_dalvorin(py::ModuleBuilder& module) {
    module.add_class<DalvorinDataProvider>();
    module.add_class<core::BlockNumberOrTimestamp>();
    module.add("DalvorinDataProviderError", py::Ref::borrow(module_error_type(ModuleErrorKind::DalvorinDataProvider)));
}

}  // namespace ombrelix::bindings
