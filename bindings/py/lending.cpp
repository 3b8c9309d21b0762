/*
 * Installs a blocking-wait hook that releases the interpreter lock around the wait when this
 * thread holds it.
 */
#include "bindings/py/lending.hpp"

#include "bindings/py/ref.hpp"
#include "ombrelix/core/owned_ref.hpp"

namespace ombrelix::py {

void install_lending_wait_hook() {
    core::set_blocking_wait_hook([](void* context, void (*wait)(void*)) {
        if (Py_IsInitialized() && PyGILState_Check()) {
            GilRelease released;
            wait(context);
        } else {
            wait(context);
        }
    });
}

}  // namespace ombrelix::py
