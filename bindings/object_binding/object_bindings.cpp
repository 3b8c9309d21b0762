/*
 * Turns Python objects into engine generators and protocols. An adapter yields a clone of the
 * engine object it wraps. Any other object must have the required methods callable and return a
 * valid id from `id()`, and it then becomes a binding that also records whether the optional
 * observable and consumer methods are present. held_protocol_object maps a protocol back to the
 * Python object it wraps.
 */
#include "bindings/object_binding/object_bindings.hpp"

#include "bindings/object_binding/adapters.hpp"
#include "bindings/object_binding/protocol_binding.hpp"
#include "bindings/object_binding/python_call.hpp"
#include "bindings/object_binding/tx_generator_binding.hpp"
#include "bindings/py/convert.hpp"

namespace ombrelix::bindings {
namespace {

// Same checks as check_callables, but through the interned method names. The first missing
// attribute gives Binding, and the first attribute that cannot be called gives AttrNotCallable
// with the method's text.
template <std::size_t N>
Result<void, ModuleError> check_methods(PyObject* obj, const std::array<BindingMethod, N>& methods) {
    for (BindingMethod method : methods) {
        py::Ref attr = py::Ref::steal(PyObject_GetAttr(obj, method_name(method)));
        if (!attr) return err(ModuleError::binding_from_raised());
        if (!PyCallable_Check(attr.get()))
            return err(ModuleError(ModuleErrorKind::AttrNotCallable, method_text(method)));
    }
    return {};
}

template <std::size_t N>
bool has_methods(PyObject* obj, const std::array<BindingMethod, N>& methods) {
    // Used for optional method groups: a failure only yields false, and the raised exception has
    // already been cleared by binding_from_raised, so no error stays pending.
    return check_methods(obj, methods).ok();
}

// The text `id()` returns.
Result<std::string, ModuleError> id_text(PyObject* obj, BindingMethod id) {
    // A failing call is returned as it is. The conversion below turns a result that is not a str
    // into a Binding error.
    py::Ref text = OMBRELIX_TRY(call_method(obj, id, {}));
    try {
        return py::from_py<std::string>(text.get());
    } catch (const py::PyErrorSet&) {
        return err(ModuleError::binding_from_raised());
    }
}

}  // namespace

Result<std::unique_ptr<simulator::TxGenerator>, ModuleError> tx_generator_from_python(PyObject* obj) {
    // An adapter skips every method check and id call and returns a clone of the engine generator
    // it holds.
    if (py::is_instance<TxGeneratorAdapter>(obj)) return py::Borrowed<TxGeneratorAdapter>(obj)->inner->clone();
    OMBRELIX_TRY(check_methods(obj, kGeneratorMethods));
    const std::string text = OMBRELIX_TRY(id_text(obj, BindingMethod::GeneratorId));
    // The text must parse as an Identifier. A rejection becomes SimulatorBuild with the parser's
    // report as detail.
    auto id = core::Identifier::create(text);
    if (!id.ok()) return err(ModuleError(ModuleErrorKind::SimulatorBuild, id.error().text()));
    // The flags are computed now, once, from which methods are callable when the binding is made.
    return std::make_unique<TxGeneratorBinding>(TxGeneratorBindingFields{HeldObject::borrow(obj), std::move(id).value(),
                                                                         has_methods(obj, kObservableMethods),
                                                                         has_methods(obj, kConsumerMethods)});
}

Result<std::unique_ptr<simulator::Protocol>, ModuleError> protocol_from_python(PyObject* obj) {
    if (py::is_instance<ProtocolAdapter>(obj)) return py::Borrowed<ProtocolAdapter>(obj)->inner->clone();
    OMBRELIX_TRY(check_methods(obj, kProtocolMethods));
    const std::string text = OMBRELIX_TRY(id_text(obj, BindingMethod::ProtocolId));
    // Protocols accept either an identifier or an address here.
    auto id = core::IdentifierOrAddr::create(text);
    if (!id.ok()) return err(ModuleError(ModuleErrorKind::SimulatorBuild, id.error().text()));
    return std::make_unique<ProtocolBinding>(
        ProtocolBindingFields{HeldObject::borrow(obj), std::move(id).value(), has_methods(obj, kObservableMethods)});
}

PyObject* held_protocol_object(const simulator::Protocol& protocol) {
    // Any protocol that is not a ProtocolBinding, adapters' clones included, gives null.
    const auto* binding = dynamic_cast<const ProtocolBinding*>(&protocol);
    return binding ? binding->fields().inner.get() : nullptr;
}

}  // namespace ombrelix::bindings
