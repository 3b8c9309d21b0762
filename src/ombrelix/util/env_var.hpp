#pragma once
// Environment lookups with their three outcomes: not set, a UTF-8 value, or a value that is not UTF-8.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/base/result.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::util {

// Why an environment variable could not be read.
struct EnvVarError {
    enum class Kind : std::uint8_t { NotPresent, NotUnicode };
    Kind kind = Kind::NotPresent;
    std::string raw_value;  // NotUnicode: the value as found

    // "environment variable not found", or "environment variable was not valid unicode: " and the value
    // quoted, its bytes that are not UTF-8 as \xHH.
    std::string text() const;
    // NotPresent, or NotUnicode("...").
    std::string debug_text() const;
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const EnvVarError&, const EnvVarError&) = default;
};

// The variable's value when it is set and valid UTF-8.
Result<std::string, EnvVarError> env_var(const char* name);

// A duration setting in milliseconds: the variable's value when it is a positive whole number of
// milliseconds, else none (not set, or anything else), which leaves the caller's default.
std::optional<std::chrono::milliseconds> env_milliseconds(const char* name);

}  // namespace ombrelix::util
