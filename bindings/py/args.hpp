#pragma once
// Matching the arguments of a fast call (METH_FASTCALL | METH_KEYWORDS) against a parameter list taken
// from the function's text signature, with the interpreter's own wording for missing, extra, doubled and
// unknown arguments.
#include <string>
#include <string_view>
#include <vector>

#include "bindings/py/convert.hpp"

namespace ombrelix::py {

struct Signature {
    std::string qualname;            // as shown in messages: "sharpe_ratio", "Simulator.run"
    std::vector<std::string> names;  // the parameters, in order ($self and $module left out)
    std::vector<bool> has_default;   // per parameter
    size_t required = 0;             // positional parameters without a default
    size_t positional = 0;           // parameters that may be given by position (those before a bare *)
    bool variadic = false;           // *args / **kwargs: the function reads its arguments itself

    // `text` is the parenthesised parameter list of the text signature, e.g. "($self, a, b=0.0)".
    static Signature parse(std::string qualname, std::string_view text);
};

// Rewrites a TypeError being raised into "argument '<name>': <message>", keeping its cause.
void prefix_argument_error(std::string_view name);

class Args {
public:
    // Throws PyErrorSet (TypeError set) when the arguments do not match the signature.
    Args(const Signature& sig, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

    size_t size() const { return slots_.size(); }
    bool given(size_t i) const { return slots_[i] != nullptr; }
    PyObject* raw(size_t i) const { return slots_[i]; }
    const std::string& name(size_t i) const { return sig_.names[i]; }

    template <class T>
    T get(size_t i) const {
        try {
            return from_py<T>(slots_[i]);
        } catch (const PyErrorSet&) {
            prefix_argument_error(sig_.names[i]);
            throw;
        }
    }
    template <class T>
    T get_or(size_t i, T fallback) const {
        return given(i) ? get<T>(i) : std::move(fallback);
    }

private:
    const Signature& sig_;
    std::vector<PyObject*> slots_;  // borrowed; null where an optional argument was not given
};

}  // namespace ombrelix::py
