#pragma once
// The one list of what a process needs before an extension fills its module, run by the module and by the
// test-only extension alike: the interpreter's hooks around blocking waits, every open-family member (the
// core's, then the bindings'), and the shared-state views lent to Python generators and protocols. Two steps
// are the module's alone (start_up.cpp says why).

namespace ombrelix::bindings {

enum class StartUp {
    Module,         // ombrelix._ombrelix
    TestExtension,  // the binding layer's test-only extension
};

// A later call in the same process changes nothing.
void start_up(StartUp extension);

}  // namespace ombrelix::bindings
