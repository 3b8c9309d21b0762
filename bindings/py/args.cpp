/*
 * Parses a text signature into a parameter list and fits fast-call arguments into one slot per
 * parameter, raising TypeError with the interpreter's own messages. Signature::parse builds the
 * list; Args then fills positional slots in order, matches each keyword to a slot by linear
 * search, refuses unknown or doubled names, and finally reports required parameters left empty.
 * Args::get converts a slot and, on a TypeError, rewrites the message to name the argument.
 */
#include "bindings/py/args.hpp"

#include <fmt/format.h>

#include "bindings/py/interrupt.hpp"

namespace ombrelix::py {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Splits at top-level commas (defaults may hold brackets or quotes).
std::vector<std::string_view> split_params(std::string_view text) {
    std::vector<std::string_view> out;
    // Depth and quotes are tracked so that a default such as (1, 2) or 'a,b' is not split apart; a
    // quote of the other kind inside quoted text is ignored.
    int depth = 0;
    char quote = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            out.push_back(trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // Text after the last comma is kept only when it is non-empty, so "" gives no parameters and
    // "a, " gives one.
    auto last = trim(text.substr(start));
    if (!last.empty()) out.push_back(last);
    return out;
}

std::string quoted_list(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // Two names are joined with " and "; three or more get commas, with ", and " before the
        // last: 'a', 'b', and 'c'.
        if (i > 0) out += names.size() == 2 ? " and " : (i + 1 == names.size() ? ", and " : ", ");
        out += "'" + names[i] + "'";
    }
    return out;
}

[[noreturn]] void too_many_positional(const Signature& sig, Py_ssize_t given) {
    const char* was = given == 1 ? "was" : "were";
    // With defaults the count is a range: required 1, positional 3 and 4 given reads "takes from 1
    // to 3 positional arguments but 4 were given".
    if (sig.required < sig.positional) {
        raise_type_error(fmt::format("{}() takes from {} to {} positional arguments but {} {} given", sig.qualname,
                                     sig.required, sig.positional, given, was));
    }
    raise_type_error(fmt::format("{}() takes {} positional argument{} but {} {} given", sig.qualname, sig.positional,
                                 sig.positional == 1 ? "" : "s", given, was));
}

void check_required(const Signature& sig, const std::vector<PyObject*>& slots) {
    std::vector<std::string> missing_positional, missing_keyword;
    for (size_t i = 0; i < sig.names.size(); ++i) {
        // Parameters at or past `positional` are keyword-only, so their missing names are reported
        // in a separate message.
        if (slots[i] || sig.has_default[i]) continue;
        (i < sig.positional ? missing_positional : missing_keyword).push_back(sig.names[i]);
    }
    auto report = [&](const std::vector<std::string>& missing, const char* kind) {
        raise_type_error(fmt::format("{}() missing {} required {} argument{}: {}", sig.qualname, missing.size(), kind,
                                     missing.size() == 1 ? "" : "s", quoted_list(missing)));
    };
    // Only the first non-empty group is reported, because raise_type_error does not return.
    if (!missing_positional.empty()) report(missing_positional, "positional");
    if (!missing_keyword.empty()) report(missing_keyword, "keyword-only");
}

}  // namespace

Signature Signature::parse(std::string qualname, std::string_view text) {
    Signature sig;
    sig.qualname = std::move(qualname);
    text = trim(text);
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
    bool keyword_only = false;
    for (auto param : split_params(text)) {
        // $self and $module are dropped. A bare * makes the parameters after it keyword-only, and
        // *args or **kwargs only marks the signature as variadic.
        if (param.starts_with("$")) continue;
        if (param == "*") {
            keyword_only = true;
            continue;
        }
        if (param.starts_with("*")) {
            sig.variadic = true;
            continue;
        }
        auto eq = param.find('=');
        bool has_default = eq != std::string_view::npos;
        sig.names.emplace_back(trim(param.substr(0, eq)));
        sig.has_default.push_back(has_default);
        if (!keyword_only) {
            // `positional` grows with each parameter before a bare *, and `required` counts those
            // without a default, so "(a, b=0.0, *, c)" gives positional 2 and required 1.
            sig.positional = sig.names.size();
            if (!has_default) ++sig.required;
        }
    }
    return sig;
}

void prefix_argument_error(std::string_view name) {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) return;
    // The raised exception is taken, which clears it, so its message can be read and a new
    // TypeError raised in its place.
    Ref original = Ref::steal(PyErr_GetRaisedException());
    std::string text;
    try {
        text = str_of(original.get());
    } catch (const PyErrorSet&) {
        clear_raised_exception();
        // If str() of the exception itself raises, that error is cleared and a placeholder stands
        // in for the message.
        text = "<exception str() failed>";
    }
    Ref message = to_py(fmt::format("argument '{}': {}", name, text));
    Ref replaced = Ref::check(PyObject_CallOneArg(PyExc_TypeError, message.get()));
    PyException_SetCause(replaced.get(), PyException_GetCause(original.get()));  // steals the new reference
    PyErr_SetRaisedException(replaced.release());
}

Args::Args(const Signature& sig, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
    : sig_(sig), slots_(sig.names.size(), nullptr) {
    // Too many positional arguments are refused before any slot is filled, so the slot vector is
    // never indexed past its size.
    if (static_cast<size_t>(nargs) > sig.positional) too_many_positional(sig, nargs);
    for (Py_ssize_t i = 0; i < nargs; ++i) slots_[static_cast<size_t>(i)] = args[i];
    Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, k);
        const char* key_text = PyUnicode_AsUTF8(key);
        if (!key_text) throw_error_set();
        size_t slot = 0;
        while (slot < sig.names.size() && sig.names[slot] != key_text) ++slot;
        if (slot == sig.names.size()) {
            raise_type_error(fmt::format("{}() got an unexpected keyword argument '{}'", sig.qualname, key_text));
        }
        // A keyword naming a slot already filled, by position or by an earlier keyword, is a
        // duplicate.
        if (slots_[slot]) {
            raise_type_error(fmt::format("{}() got multiple values for argument '{}'", sig.qualname, key_text));
        }
        // Keyword values follow the positional ones in `args`, at index nargs + k.
        slots_[slot] = args[nargs + k];
    }
    check_required(sig, slots_);
}

}  // namespace ombrelix::py
