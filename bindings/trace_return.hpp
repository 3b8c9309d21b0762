#pragma once
// The end of a traced binding operation: one trace event whose single field `return` holds the debug text
// of the operation's outcome ("Ok(..)" or "Err(..)"), computed only when the event gets through.
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::bindings {

template <class DebugText>
void trace_return(std::string_view target, DebugText&& debug_text) {
    if (!log::enabled(log::Level::Trace, target)) return;
    const std::string text = debug_text();
    log::emit(log::Level::Trace, target, "", {log::Field{"return", text}});
}

// "Ok(<value>)" / "Err(<error>)" of a result whose value and error have debug texts.
template <class R, class ValueText, class ErrorText>
std::string result_debug_text(const R& result, ValueText&& value_text, ErrorText&& error_text) {
    return result.ok() ? "Ok(" + value_text(result.value()) + ")" : "Err(" + error_text(result.error()) + ")";
}

// The debug text of a method's result before it becomes a Python object: the value's own debug form, an
// outcome as "Ok(..)" / "Err(..)" ("Ok(())" without value). A type without a debug form gets an overload.
template <class T>
std::string return_text(const T& value) {
    return core::debug_string(value);
}
template <class T>
std::string return_text(const std::vector<T>& items) {
    return core::debug_string(core::debug_list(items));
}
template <class T, class E>
std::string return_text(const Result<T, E>& result) {
    if constexpr (std::is_void_v<T>) {
        return result.ok() ? std::string("Ok(())") : "Err(" + result.error().debug() + ")";
    } else {
        return result_debug_text(
            result, [](const T& value) { return return_text(value); }, [](const E& error) { return error.debug(); });
    }
}

// Runs `body` inside a TRACE span named `method` in `target` and ends it with the "return" event of its
// result (`text` gives its debug text), which it hands back.
template <class Body, class Text>
auto traced_call(std::string_view target, std::string_view method, Body&& body, Text&& text) {
    const log::Span span(log::Level::Trace, target, method);
    auto result = body();
    trace_return(target, [&] { return text(result); });
    return result;
}

template <class Body>
auto traced_call(std::string_view target, std::string_view method, Body&& body) {
    return traced_call(target, method, std::forward<Body>(body),
                       [](const auto& result) { return return_text(result); });
}

}  // namespace ombrelix::bindings
