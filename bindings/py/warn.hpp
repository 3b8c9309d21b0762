#pragma once
// The module's one way to issue a Python warning. It is attributed to the Python code that called into the
// module (its file, line and module name) and given no warning registry: Python's default action then shows
// the warning of every call (a registry would silence a second call whose text and line are the same, so a
// sweep over identical configurations would warn once), while "once", "ignore", "always" and "error" keep
// their meaning.
#include <Python.h>

#include <string_view>

namespace ombrelix::py {

// False when a filter turned the warning into an error, which is then the raised exception, or when finding the
// calling module's name raised (a key of its globals, of a str subclass, whose `__eq__` raised): that is raised.
[[nodiscard]] bool warn(PyObject* category, std::string_view text);
// The same attributed to the innermost Python code outside `module`: for a call that a module of Python's own
// makes on the user's behalf (copy.deepcopy calls __deepcopy__), the user's code that called that module.
[[nodiscard]] bool warn_past(PyObject* category, std::string_view text, std::string_view module);

// The same while the call fails anyway (an exception set). The failure stays the raised exception (an interrupt
// stays an interrupt, an error the error the call reports); a warning that a filter turns into an error (or what
// warn raised in its place) is chained to it, as the context at the end of its chain of contexts, so that the
// traceback shows both. False when the warning was not issued.
bool warn_beside_failure(PyObject* category, std::string_view text) noexcept;

// Issues, as UserWarnings, the warnings the engine kept for the caller (ombrelix/util/user_warning.hpp).
// False when one was turned into an error: it is raised, and the rest are dropped.
[[nodiscard]] bool issue_kept_user_warnings();
// The same while the call fails anyway, by the rule of warn_beside_failure.
void issue_kept_user_warnings_beside_failure() noexcept;

}  // namespace ombrelix::py
