#pragma once
// Pickling of the module's exception types. They are made on first use and are no attributes of the module,
// so pickle cannot find them by name: the package's private module ombrelix._errors registers each type with
// copyreg as it is made, and restores an exception as the receiving process's type of the same dotted name
// (made there if needed), which it gets through the lookup the module hands it at start-up.

namespace ombrelix::bindings {

// Imports ombrelix._errors (left out of the package's members), hands it the lookup of the exception types
// by dotted name, and has every type made from now on registered there. Called at start-up, before any type
// is made.
void install_exception_pickling();

}  // namespace ombrelix::bindings
