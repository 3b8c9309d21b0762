/*
 * Maps each BindingMethod to its Python method name, both as C text and as an interned str object
 * created once for the process.
 */
#include "bindings/object_binding/binding_method.hpp"

#include "bindings/py/ref.hpp"

namespace ombrelix::bindings {
namespace {

// Indexed by the enum's value, so the order must follow BindingMethod. GeneratorId (3) and
// ProtocolId (9) both map to "id".
constexpr std::array<const char*, 10> kNames = {"observe",    "describe",   "register",         "id", "next", "consume",
                                                "initialize", "execute_tx", "build_tx_payload", "id"};

}  // namespace

const char* method_text(BindingMethod method) { return kNames[static_cast<std::size_t>(method)]; }

PyObject* method_name(BindingMethod method) {
    // Built on the first call, under the interpreter lock the caller holds. The references are
    // released into the array and kept for the process, and a failed interning throws from
    // Ref::check.
    static const std::array<PyObject*, kNames.size()> names = [] {
        std::array<PyObject*, kNames.size()> out{};
        for (std::size_t i = 0; i < kNames.size(); ++i)
            out[i] = py::Ref::check(PyUnicode_InternFromString(kNames[i])).release();
        return out;
    }();
    return names[static_cast<std::size_t>(method)];
}

}  // namespace ombrelix::bindings
