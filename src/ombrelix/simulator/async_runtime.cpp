#include "ombrelix/simulator/async_runtime.hpp"

namespace ombrelix::simulator {

// The runtime is created on the first call and shared by every later caller; this always returns
// it as a success.
Result<std::shared_ptr<AsyncRuntime>, Error> simulator_runtime() {
    static const auto runtime = std::make_shared<AsyncRuntime>();
    return runtime;
}

}  // namespace ombrelix::simulator
