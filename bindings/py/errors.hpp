#pragma once
// Raising Python exceptions from the bindings, and the boundary that keeps C++ failures out of the
// interpreter.
#include <string>
#include <string_view>
#include <type_traits>

#include "bindings/py/interrupt.hpp"
#include "bindings/py/ref.hpp"
#include "bindings/py/warn.hpp"
#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/util/user_warning.hpp"

namespace ombrelix::py {

[[noreturn]] void raise(PyObject* type, std::string_view message);
[[noreturn]] inline void raise_type_error(std::string_view m) { raise(PyExc_TypeError, m); }
[[noreturn]] inline void raise_value_error(std::string_view m) { raise(PyExc_ValueError, m); }
[[noreturn]] inline void raise_runtime_error(std::string_view m) { raise(PyExc_RuntimeError, m); }

// "'<type>' object cannot be cast as '<expected>'", the message of a failed conversion to a type.
std::string cast_error_text(PyObject* obj, std::string_view expected);
[[noreturn]] void raise_cast_error(PyObject* obj, std::string_view expected);

// The qualified name of an object's type ("int", "ValueError").
std::string type_qualname(PyObject* obj);
// str(obj) as UTF-8; throws PyErrorSet when str() raises.
std::string str_of(PyObject* obj);

// The binding layer's panic exception type: derived from BaseException, so `except Exception` does not
// swallow a broken internal expectation.
inline constexpr const char* kPanicExceptionName = "ombrelix.PanicException";
PyObject* panic_exception_type();
void set_panic(std::string_view text);

// What a call gave back when an interrupt takes its place: a new reference goes.
template <class R>
void drop_result(R& result) {
    if constexpr (std::is_same_v<R, PyObject*>) Py_XDECREF(result);
}

// Runs one call from Python: C++ failures never unwind into the interpreter. A Python exception already
// set passes through; an internal fault (or any other C++ exception) becomes the panic exception. An
// interrupt kept during the call (Ctrl-C in a wait or a long run, interrupt.hpp) is raised in place of
// whatever the call returned or raised. The warnings the engine kept for the caller are issued as the call
// ends, whichever way (warn.hpp): one that a filter turns into an error takes the place of the call's result,
// and is chained to its failure or its interrupt, which stays the one raised.
template <class F>
auto call_boundary(F&& body, std::invoke_result_t<F> on_error) noexcept -> std::invoke_result_t<F> {
    try {
        try {
            auto result = body();
            if (!interrupt_kept()) {
                if (!util::user_warnings_waiting() || issue_kept_user_warnings()) return result;
                drop_result(result);
                return on_error;
            }
            drop_result(result);
        } catch (const PyErrorSet&) {
        } catch (const InternalFault& fault) {
            set_panic(fault.text());
        } catch (const std::exception& e) {
            set_panic(e.what());
        } catch (...) {
            set_panic("unknown internal fault");
        }
    } catch (...) {
        Py_FatalError("uncaught panic at ffi boundary");
    }
    // The interrupt first: a warning turned into an error is then chained to it, not lost under it.
    restore_kept_interrupt();
    issue_kept_user_warnings_beside_failure();
    return on_error;
}

}  // namespace ombrelix::py
