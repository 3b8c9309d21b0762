#pragma once
// The module's own error type, the error of every function the module exposes. Each variant raises its own
// exception type ("ombrelix.<Name>", base Exception, created on first use) with the variant's prefix and the
// cause's text. The binding layer (bindings/py/) raises it through raise_error, found by argument-dependent
// lookup.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "bindings/py/ref.hpp"
#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"

namespace ombrelix::bindings {

enum class ModuleErrorKind : std::uint8_t {
    SetGlobalDefault,
    SimulatorBuilder,
    SimulatorBuild,
    SimulatorRun,
    ObjectConversion,
    ProtocolFactory,
    FactoryAttrNotCallable,
    Binding,
    StackBinding,
    AttrNotCallable,
    GuardDropped,
    Simulator,
    Parameters,
    Json,
    Yaml,
    MsgpackEncode,
    MsgpackDecode,
    DownCastPayload,
    DownCastProtocol,
    MutexLockFailed,
    MicroLanguage,
    Parse,
    ParseAddr,
    Constraint,
    Validation,
    InvalidTimeStamp,
    Wallet,
    Conversion,
    DalvorinDataProvider,
};
inline constexpr int kModuleErrorKinds = 29;

class ModuleError {
public:
    // `detail` is the text that follows the variant's prefix (empty for variants without one);
    // InvalidTimeStamp is made by invalid_timestamp.
    explicit ModuleError(ModuleErrorKind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}
    // A general error value: its full cause chain (only its own message for ProtocolFactory).
    static ModuleError from_error(ModuleErrorKind kind, const Error& error);
    static ModuleError invalid_timestamp(std::int64_t timestamp);
    // Variant Binding for the Python exception currently raised (which is cleared). An interrupt among them is
    // kept for the call boundary, which raises it in place of this error (bindings/py/interrupt.hpp).
    static ModuleError binding_from_raised();
    // A failed call into user Python code: StackBinding with the formatted traceback of the raised
    // exception, or Binding when the traceback cannot be produced; an interrupt is kept as above.
    static ModuleError from_failed_call();

    ModuleErrorKind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }
    std::string text() const;   // the exception's message
    std::string debug() const;  // Variant { field: "..." }, InvalidTimeStamp { timestamp: -5 }

private:
    ModuleErrorKind kind_;
    std::string detail_;
};

// "<qualified type name>: <str(exc)>", the text of a Python exception inside the module's messages.
std::string exception_text(PyObject* exc);

// The exception type of a variant (borrowed), created on first use.
PyObject* module_error_type(ModuleErrorKind kind);
// The exception type (borrowed) of the variant whose type has this dotted name ("ombrelix.YamlError"), created
// on first use; null when no variant's has it.
PyObject* module_error_type_named(std::string_view dotted_name);
// Sets the Python exception for the error (used by the call boundary for Result errors).
void raise_error(ModuleError&& error);

// Every name must be a callable attribute of `obj`: Binding when getting one raises, AttrNotCallable
// (with the name) when one is not callable.
Result<void, ModuleError> check_callables(PyObject* obj, std::initializer_list<const char*> names);

}  // namespace ombrelix::bindings
