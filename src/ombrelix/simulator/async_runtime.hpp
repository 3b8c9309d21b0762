#pragma once
// The simulator's async runtime, on which historical data is fetched. The shared state and the spot
// oracle's sources only keep a shared handle and pass it on.
#include <memory>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"

namespace ombrelix::simulator {

class AsyncRuntime {
public:
    virtual ~AsyncRuntime() = default;
};

// The process-wide simulator runtime, built on first use. Until the thread pools arrive this is one
// placeholder runtime that runs nothing; every handle refers to it.
Result<std::shared_ptr<AsyncRuntime>, Error> simulator_runtime();

}  // namespace ombrelix::simulator
