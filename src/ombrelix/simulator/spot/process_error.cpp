/*
 * Turns a `ProcessError` into text in two styles and into the general `Error` type. `text` gives
 * the readable message and `debug_text` a form named by variant with quoted strings. `into_error`
 * consumes the error to build an `Error` whose message is that readable text.
 */
#include "ombrelix/simulator/spot/process_error.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_string.hpp"

namespace ombrelix::simulator {

std::string ProcessError::text() const {
    using E = ProcessError;
    // `Overloaded` has no catch-all, so any alternative added to `Kind` without a branch here
    // stops this from compiling.
    return std::visit(Overloaded{
                          [](const E::InitializationError& e) { return "InitializationError: " + e.text; },
                          [](const E::CalibrationError& e) { return "CalibrationError: " + e.text; },
                          [](const E::NotInitialized&) { return std::string("Not initialized"); },
                          [](const E::InvalidParameters&) { return std::string("Invalid parameters"); },
                          [](const E::Weighted& e) { return "WeightedError: " + util::text(e.error); },
                          [](const E::WrongType&) { return std::string("Wrong type requested for the process"); },
                          [](const E::MetricsError& e) { return "MetricsError: " + e.error.message(); },
                      },
                      kind_);
}

std::string ProcessError::debug_text() const {
    using E = ProcessError;
    // Strings are quoted through `core::debug_quoted`, while nested errors print in their own
    // debug form.
    return std::visit(
        Overloaded{
            [](const E::InitializationError& e) { return "InitializationError(" + core::debug_quoted(e.text) + ")"; },
            [](const E::CalibrationError& e) { return "CalibrationError(" + core::debug_quoted(e.text) + ")"; },
            [](const E::NotInitialized&) { return std::string("NotInitialized"); },
            [](const E::InvalidParameters&) { return std::string("InvalidParameters"); },
            [](const E::Weighted& e) { return "WeightedError(" + util::debug_text(e.error) + ")"; },
            [](const E::WrongType&) { return std::string("WrongType"); },
            [](const E::MetricsError& e) { return "MetricsError(" + e.error.debug_text() + ")"; },
        },
        kind_);
}

Error ProcessError::into_error() && {
    // The message is taken before the move because the order in which the arguments are evaluated
    // is unspecified, and `text()` reads `kind_`.
    std::string message = text();
    return Error::from_source(std::move(*this), std::move(message));
}

}  // namespace ombrelix::simulator
