// The submodule ombrelix.implementations: the native pool's factory.
#include "bindings/implementations/py_uniswap_v3_native_factory.hpp"
#include "bindings/registration.hpp"

namespace ombrelix::bindings {

void register_implementations(py::ModuleBuilder& module) { module.add_class<protocols::UniswapV3Factory>(); }

}  // namespace ombrelix::bindings
