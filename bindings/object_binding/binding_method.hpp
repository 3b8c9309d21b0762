#pragma once
// The Python methods the engine calls on generators and protocols written in Python, by interned name (one
// string object per name for the process), and the lists of names a Python object is tested against when it
// becomes a binding.
#include <Python.h>

#include <array>
#include <cstdint>

namespace ombrelix::bindings {

enum class BindingMethod : std::uint8_t {
    Observe,
    Describe,
    Register,
    GeneratorId,
    Next,
    Consume,
    Initialize,
    ExecuteTx,
    BuildTxPayload,
    ProtocolId,
};

// The method's name as an interned str (borrowed, kept for the process); the caller holds the lock.
PyObject* method_name(BindingMethod method);
const char* method_text(BindingMethod method);

inline constexpr std::array kGeneratorMethods = {BindingMethod::Next, BindingMethod::GeneratorId};
inline constexpr std::array kObservableMethods = {BindingMethod::Register, BindingMethod::Describe,
                                                  BindingMethod::Observe};
inline constexpr std::array kConsumerMethods = {BindingMethod::Initialize, BindingMethod::Consume};
inline constexpr std::array kProtocolMethods = {BindingMethod::BuildTxPayload, BindingMethod::ExecuteTx,
                                                BindingMethod::ProtocolId};

}  // namespace ombrelix::bindings
