#pragma once
// The simulator's async runtime, on which historical data is fetched. The shared state only keeps a
// shared handle and passes it on; the runtime itself is built with the data library.
namespace ombrelix::simulator {

class AsyncRuntime {
public:
    virtual ~AsyncRuntime() = default;
};

}  // namespace ombrelix::simulator
