// The submodule ombrelix.execution_cost, its classes in the order of its __all__.
#include "bindings/execution_cost/cost_classes.hpp"
#include "bindings/registration.hpp"

namespace ombrelix::bindings {

// The classes go in by their Python names in alphabetical order, UniswapV3NativeTxTransformer
// included, so a new class belongs at its alphabetical place.
void register_execution_cost(py::ModuleBuilder& module) {
    // Each add_class uses the class_def specialisation declared in cost_classes.hpp.
    module.add_class<simulator::AlmgrenChrisEstimator>();
    module.add_class<simulator::ConstantDeviationEstimator>();
    module.add_class<simulator::ExecutionCostModel>();
    module.add_class<simulator::NaiveSlippageEstimator>();
    module.add_class<simulator::SpreadEstimator>();
    module.add_class<protocols::UniswapV3NativeTxTransformer>();
    module.add_class<simulator::VolatilityEstimator>();
    module.add_class<simulator::VolumeImpactEstimator>();
}

}  // namespace ombrelix::bindings
