#pragma once
// Values the engine lends to Python for one call (see ombrelix/core/owned_ref.hpp). A handle kept by
// Python after the call fails on use with the panic exception; a contended handle waits with the
// interpreter lock released, so the thread holding the lock can finish.
namespace ombrelix::py {

// Installs the interpreter-aware wait for contended lending cells; called at module start-up.
void install_lending_wait_hook();

}  // namespace ombrelix::py
