// The submodule ombrelix.fee, its classes in the order of its __all__.
#include "bindings/fee/fee_classes.hpp"
#include "bindings/registration.hpp"

namespace ombrelix::bindings {

void register_fee(py::ModuleBuilder& module) {
    module.add_class<PyFeeModel>();
    module.add_class<simulator::GasPriceModel>();
}

}  // namespace ombrelix::bindings
