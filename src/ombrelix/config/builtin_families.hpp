#pragma once
// The one start-up registration of the core's open-family members: every member a layer above the engine
// defines (the pool's action payloads, the native pool protocol, the event-based, arbitrage and replay
// generators, the native pool's execution-cost transformer) joins its family's registry, and the data library's client
// loader joins the engine. The module, the benchmarks and the C++ tests' main call it before anything is read; the
// registries are closed by their first read, so a member that joins later is an internal fault rather than an "unknown
// variant" at run time.
//
// A member defined in a higher layer still (the bindings' Python objects) joins through that layer's own
// registration, called beside this one.

namespace ombrelix::config {

// Registers every built-in member; later calls do nothing.
void register_builtin_families();

}  // namespace ombrelix::config
