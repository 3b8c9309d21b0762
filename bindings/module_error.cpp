/*
 * Maps each kind of module error to a row holding its debug name, field name, message parts and
 * Python exception cell, and turns errors into Python exceptions and debug text. The factories
 * build an error's detail, some of them from the currently raised Python exception, which they
 * clear. text() and debug() combine that detail with the kind's row, and raise_error sets the
 * row's exception type with text() as the message. The table is built once, on first use, and is
 * indexed by the enum's value, so its rows must stay in the enum's order and match
 * kModuleErrorKinds.
 */
#include "bindings/module_error.hpp"

#include <array>

#include "bindings/py/convert.hpp"
#include "bindings/py/exception_cell.hpp"
#include "bindings/py/interrupt.hpp"
#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::bindings {
namespace {

// One row per ModuleErrorKind; the row's position in the table, not its name, ties it to its kind.
struct Variant {
    const char* name;             // the variant, as its debug form shows it
    const char* field;            // its field in the debug form, or null; "timestamp" holds an integer
    const char* prefix;           // the message before the detail
    const char* suffix;           // the message after the detail
    py::ExceptionCell exception;  // "ombrelix.<Name>"
};

// A function-local static, so the rows and their exception cells are built on the first call only.
// The exception names do not always follow the variant name: ProtocolFactory raises
// "ombrelix.FactoryError", Wallet "ombrelix.PyWalletError" and Conversion
// "ombrelix.DecimalConversionError".
std::array<Variant, kModuleErrorKinds>& variants() {
    // clang-format off: one row per variant
    static std::array<Variant, kModuleErrorKinds> table{{
        {"SetGlobalDefault", "source", "Error setting global default subscriber: ", "", {"ombrelix.SetGlobalDefaultError", PyExc_Exception}},
        {"SimulatorBuilder", "source", "Error when creating builder: ", "", {"ombrelix.SimulatorBuilderError", PyExc_Exception}},
        {"SimulatorBuild", "source", "Error when building simulator: ", "", {"ombrelix.SimulatorBuildError", PyExc_Exception}},
        {"SimulatorRun", "source", "Error when running simulator: ", "", {"ombrelix.SimulatorRunError", PyExc_Exception}},
        {"ObjectConversion", "source", "Error ObjectConversion: ", "", {"ombrelix.ObjectConversionError", PyExc_Exception}},
        {"ProtocolFactory", "source", "Error factory: ", "", {"ombrelix.FactoryError", PyExc_Exception}},
        {"FactoryAttrNotCallable", "name", "Error creating factory impl: ", " attr is not callable", {"ombrelix.FactoryAttrNotCallableError", PyExc_Exception}},
        {"Binding", "source", "Error binding: ", "", {"ombrelix.BindingError", PyExc_Exception}},
        {"StackBinding", "source", "Error binding: ", "", {"ombrelix.StackBindingError", PyExc_Exception}},
        {"AttrNotCallable", "name", "Error binding impl: ", " attr is not callable", {"ombrelix.AttrNotCallableError", PyExc_Exception}},
        {"GuardDropped", nullptr, "Guard has been dropped and so the value is no longer available", "", {"ombrelix.GuardDroppedError", PyExc_Exception}},
        {"Simulator", "source", "Error running simulator: ", "", {"ombrelix.SimulatorError", PyExc_Exception}},
        {"Parameters", "source", "Error using parameter: ", "", {"ombrelix.ParametersError", PyExc_Exception}},
        {"Json", "source", "Error json: ", "", {"ombrelix.JsonError", PyExc_Exception}},
        {"Yaml", "source", "Error yaml: ", "", {"ombrelix.YamlError", PyExc_Exception}},
        {"MsgpackEncode", "source", "Error encoding MessagePack: ", "", {"ombrelix.MsgpackEncodeError", PyExc_Exception}},
        {"MsgpackDecode", "source", "Error decoding MessagePack: ", "", {"ombrelix.MsgpackDecodeError", PyExc_Exception}},
        {"DownCastPayload", nullptr, "Can't downcast payload: tx_request.payload come from another protocol ?", "", {"ombrelix.DownCastPayloadError", PyExc_Exception}},
        {"DownCastProtocol", nullptr, "Can't downcast protocol: protocol is not a python protocol ?", "", {"ombrelix.DownCastProtocolError", PyExc_Exception}},
        {"MutexLockFailed", nullptr, "Mutex lock failed", "", {"ombrelix.MutexLockFailedError", PyExc_Exception}},
        {"MicroLanguage", "source", "Error MicroLanguage: ", "", {"ombrelix.MicroLanguageError", PyExc_Exception}},
        {"Parse", "source", "Parsing error: ", "", {"ombrelix.ParseError", PyExc_Exception}},
        {"ParseAddr", "source", "Parsing error: ", "", {"ombrelix.ParseAddrError", PyExc_Exception}},
        {"Constraint", "source", "Validation error: ", "", {"ombrelix.ConstraintError", PyExc_Exception}},
        {"Validation", "source", "Validation error: ", "", {"ombrelix.ValidationError", PyExc_Exception}},
        {"InvalidTimeStamp", "timestamp", "Invalid timestamp: ", "", {"ombrelix.InvalidTimeStampError", PyExc_Exception}},
        {"Wallet", "error", "wallet: ", "", {"ombrelix.PyWalletError", PyExc_Exception}},
        {"Conversion", "error", "conversion error: ", "", {"ombrelix.DecimalConversionError", PyExc_Exception}},
        {"DalvorinDataProvider", "source", "DalvorinDataProvider error: ", "", {"ombrelix.DalvorinDataProviderError", PyExc_Exception}},
    }};
    // clang-format on
    return table;
}

// Indexes by the enum's numeric value: Yaml is 14, which gives the fifteenth row, {"Yaml", ...}.
Variant& variant(ModuleErrorKind kind) { return variants()[static_cast<size_t>(kind)]; }

}  // namespace

// Used for every Python exception that goes into a detail, for example "ValueError: bad value".
std::string exception_text(PyObject* exc) {
    // The type's name and separator are taken before str() runs, so they appear even when str()
    // fails.
    std::string text = py::type_qualname(exc) + ": ";
    try {
        text += py::str_of(exc);
    } catch (const py::PyErrorSet&) {
        // The exception raised by str() is cleared so none stays pending; the placeholder takes
        // the place of the message.
        py::clear_raised_exception();
        text += "<exception str() failed>";
    }
    return text;
}

namespace {

// The interpreter's standard traceback lines for `exc`, joined; Binding on any failure along the way.
Result<std::string, ModuleError> format_traceback(PyObject* exc) {
    // Each failing step turns the exception just raised into a Binding error, so the caller
    // receives a Binding error instead of the traceback.
    py::Ref module = py::Ref::steal(PyImport_ImportModule("traceback"));
    if (!module) return err(ModuleError::binding_from_raised());
    py::Ref format = py::Ref::steal(PyObject_GetAttrString(module.get(), "format_exception"));
    if (!format) return err(ModuleError::binding_from_raised());
    py::Ref lines = py::Ref::steal(PyObject_CallOneArg(format.get(), exc));
    if (!lines) return err(ModuleError::binding_from_raised());
    // A str result is refused before the list conversion. The TypeError is set first so that
    // binding_from_raised has an exception to take and report.
    if (PyUnicode_Check(lines.get())) {
        PyErr_SetString(PyExc_TypeError, "Can't extract `str` to `Vec`");
        return err(ModuleError::binding_from_raised());
    }
    std::string joined;
    try {
        // format_exception returns lines that already end in newlines, so they are joined with no
        // separator.
        for (const auto& line : py::from_py<std::vector<std::string>>(lines.get())) joined += line;
    } catch (const py::PyErrorSet&) {
        return err(ModuleError::binding_from_raised());
    }
    return joined;
}

}  // namespace

// ProtocolFactory keeps only the error's own message; every other kind keeps the whole cause
// chain.
ModuleError ModuleError::from_error(ModuleErrorKind kind, const Error& error) {
    return ModuleError(kind, kind == ModuleErrorKind::ProtocolFactory ? error.message() : error.full_chain());
}

ModuleError ModuleError::invalid_timestamp(std::int64_t timestamp) {
    // The detail is the decimal text, e.g. -5 becomes "-5". text() then gives "Invalid timestamp:
    // -5", and debug() prints the number unquoted.
    return ModuleError(ModuleErrorKind::InvalidTimeStamp, std::to_string(timestamp));
}

ModuleError ModuleError::binding_from_raised() {
    // Takes and clears the pending exception. When none is pending, the detail says so in the same
    // "Type: message" shape.
    py::Ref exc = py::take_raised_exception();
    if (!exc) return ModuleError(ModuleErrorKind::Binding, "SystemError: no exception was raised");
    return ModuleError(ModuleErrorKind::Binding, exception_text(exc.get()));
}

ModuleError ModuleError::from_failed_call() {
    py::Ref exc = py::take_raised_exception();
    // Same fallback as binding_from_raised when nothing was raised.
    if (!exc) return ModuleError(ModuleErrorKind::Binding, "SystemError: no exception was raised");
    // The call boundary raises a kept interrupt in place of this error: its traceback would go unread.
    if (py::interrupt_kept()) return ModuleError(ModuleErrorKind::Binding, exception_text(exc.get()));
    // The exception was already taken above, so a failure here is reported as a new Binding error
    // describing the formatting failure, and the first exception's text is dropped.
    auto traceback = format_traceback(exc.get());
    if (!traceback.ok()) return std::move(traceback).error();
    // The detail is the exception's text, then a newline, then the traceback, e.g. "ValueError:
    // x\nTraceback (most recent call last):...".
    return ModuleError(ModuleErrorKind::StackBinding, exception_text(exc.get()) + "\n" + traceback.value());
}

std::string ModuleError::text() const {
    // Concatenates prefix, detail and suffix. AttrNotCallable with "next" gives "Error binding
    // impl: next attr is not callable". Kinds without a field have an empty detail, so the prefix
    // alone is the message.
    const Variant& v = variant(kind_);
    return std::string(v.prefix) + detail_ + v.suffix;
}

std::string ModuleError::debug() const {
    const Variant& v = variant(kind_);
    std::string out;
    core::DebugFormatter f(out);
    // Kinds without a field print only their name, e.g. MutexLockFailed, and their detail is
    // ignored.
    if (!v.field) {
        f.unit(v.name);
    } else if (kind_ == ModuleErrorKind::InvalidTimeStamp) {
        f.record(v.name).field(v.field, core::DebugRaw{detail_}).finish();  // the decimal integer, unquoted
    } else {
        // Every other field kind prints its detail as a string field under the row's field name,
        // "source", "name" or "error".
        f.record(v.name).field(v.field, detail_).finish();
    }
    return out;
}

PyObject* module_error_type(ModuleErrorKind kind) {
    // The cell is looked up by kind; a null type stops the process through panic, so callers never
    // receive null from here.
    PyObject* type = variant(kind).exception.get();
    if (!type) panic("Failed to initialize new exception type.");
    return type;
}

PyObject* module_error_type_named(std::string_view dotted_name) {
    // Linear scan over every row, comparing the cell's dotted name, not the variant name.
    // "ombrelix.FactoryError" finds ProtocolFactory, while "ombrelix.ProtocolFactoryError" returns
    // null.
    for (int i = 0; i < kModuleErrorKinds; ++i) {
        const auto kind = static_cast<ModuleErrorKind>(i);
        if (variant(kind).exception.dotted_name() == dotted_name) return module_error_type(kind);
    }
    return nullptr;
}

void raise_error(ModuleError&& error) {
    // The Python message is text(), not debug(); the exception type comes from the error's kind.
    PyObject* type = module_error_type(error.kind());
    py::Ref message = py::to_py(error.text());
    PyErr_SetObject(type, message.get());
}

Result<void, ModuleError> check_callables(PyObject* obj, std::initializer_list<const char*> names) {
    // Names are checked in list order and the first failure is returned; an empty list succeeds.
    for (const char* name : names) {
        // Getting an attribute can raise, for example AttributeError, and that exception is turned
        // into a Binding error and cleared.
        py::Ref attr = py::Ref::steal(PyObject_GetAttrString(obj, name));
        if (!attr) return err(ModuleError::binding_from_raised());
        if (!PyCallable_Check(attr.get())) return err(ModuleError(ModuleErrorKind::AttrNotCallable, name));
    }
    return {};
}

}  // namespace ombrelix::bindings
