#pragma once
// TxGeneratorAdapter and ProtocolAdapter: opaque Python objects holding a generator or protocol the engine
// implements (the native pool factory hands them out). Wherever a generator or protocol is expected they
// give a copy of what they hold. No constructor; not in the module's namespace.
#include <memory>

#include "bindings/py/classes.hpp"
#include "ombrelix/simulator/protocol.hpp"
#include "ombrelix/simulator/tx_generator.hpp"

namespace ombrelix::bindings {

struct TxGeneratorAdapter {
    std::shared_ptr<simulator::TxGenerator> inner;
};

struct ProtocolAdapter {
    std::shared_ptr<simulator::Protocol> inner;
};

// New Python adapters around an engine generator or protocol.
py::Ref adapt_tx_generator(std::unique_ptr<simulator::TxGenerator> generator);
py::Ref adapt_protocol(std::unique_ptr<simulator::Protocol> protocol);

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::TxGeneratorAdapter>();
template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::ProtocolAdapter>();
