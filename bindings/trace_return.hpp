#pragma once
// The end of a traced binding operation: one trace event whose single field `return` holds the debug text
// of the operation's outcome ("Ok(..)" or "Err(..)"), computed only when the event gets through.
#include <string>
#include <string_view>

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

}  // namespace ombrelix::bindings
