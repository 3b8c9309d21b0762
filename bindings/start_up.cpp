#include "bindings/start_up.hpp"

#include "bindings/binding_families.hpp"
#include "bindings/exception_pickling.hpp"
#include "bindings/py/interrupt.hpp"
#include "bindings/simulation/py_shared_state_views.hpp"
#include "ombrelix/config/builtin_families.hpp"
#include "ombrelix/util/user_warning.hpp"

namespace ombrelix::bindings {

void start_up(StartUp extension) {
    const bool module = extension == StartUp::Module;
    py::install_interrupt_hooks();
    // The test extension keeps warnings only in the tests that read them, so that its other calls issue none.
    if (module) util::open_user_warning_queue();
    // Every open-family member joins its registry before anything is read.
    config::register_builtin_families();
    register_binding_families();
    install_shared_state_views();
    // Before the first exception type is made. The module's types alone: the test extension's copies carry the
    // same names, and handing ombrelix._errors their lookup would take the module's place there.
    if (module) install_exception_pickling();
}

}  // namespace ombrelix::bindings
