#pragma once
// The error of the price processes' parameter checks and calibrations.
#include <string>
#include <variant>

#include "ombrelix/base/error.hpp"
#include "ombrelix/util/weighted_error.hpp"

namespace ombrelix::simulator {

class ProcessError {
public:
    struct InitializationError {
        std::string text;  // "negative values"
    };
    struct CalibrationError {
        std::string text;  // "no volatility computed"
    };
    struct NotInitialized {};
    struct InvalidParameters {};
    struct Weighted {
        util::WeightedError error;
    };
    struct WrongType {};
    struct MetricsError {
        Error error;
    };
    using Kind = std::variant<InitializationError, CalibrationError, NotInitialized, InvalidParameters, Weighted,
                              WrongType, MetricsError>;

    template <class K>
        requires std::is_constructible_v<Kind, K&&>
    ProcessError(K&& kind) : kind_(std::forward<K>(kind)) {}

    const Kind& kind() const noexcept { return kind_; }
    template <class K>
    const K* as() const noexcept {
        return std::get_if<K>(&kind_);
    }

    // "InitializationError: negative values", "Not initialized", "MetricsError: ...".
    std::string text() const;
    // InitializationError("negative values"), NotInitialized, ...
    std::string debug_text() const;
    // The general error whose message is text(), keeping the value (and the metrics error's chain).
    Error into_error() &&;

private:
    Kind kind_;
};

}  // namespace ombrelix::simulator
