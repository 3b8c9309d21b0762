/*
 * Moves engine generators and protocols into Python adapter objects and declares the adapters'
 * Python classes. Ownership passes from the unique_ptr to a shared_ptr, so copies of one adapter
 * share a single engine object.
 */
#include "bindings/object_binding/adapters.hpp"

namespace ombrelix::bindings {

py::Ref adapt_tx_generator(std::unique_ptr<simulator::TxGenerator> generator) {
    // The adapter is wrapped as a new Python object; converting it back yields clones of this
    // shared engine object.
    return py::wrap(TxGeneratorAdapter{std::shared_ptr<simulator::TxGenerator>(std::move(generator))});
}

py::Ref adapt_protocol(std::unique_ptr<simulator::Protocol> protocol) {
    return py::wrap(ProtocolAdapter{std::shared_ptr<simulator::Protocol>(std::move(protocol))});
}

}  // namespace ombrelix::bindings

namespace ombrelix::py {

// Only the name, module and native path are set; every other ClassDef member keeps its default.
template <>
ClassDef class_def<bindings::TxGeneratorAdapter>() {
    ClassDef def;
    def.name = "TxGeneratorAdapter";
    def.module = "ombrelix";
    def.native_path = "ombrelix::object_binding::TxGeneratorAdapter";
    return def;
}

template <>
ClassDef class_def<bindings::ProtocolAdapter>() {
    ClassDef def;
    def.name = "ProtocolAdapter";
    def.module = "ombrelix";
    def.native_path = "ombrelix::object_binding::ProtocolAdapter";
    return def;
}

}  // namespace ombrelix::py
