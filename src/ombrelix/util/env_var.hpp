#pragma once
// Environment lookups with their three outcomes: not set, a UTF-8 value, or a value that is not UTF-8; and
// the readers of the settings that count something (milliseconds, bytes).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// A setting that counts `unit`s: the variable's value when it is a whole number from 1 to `maximum` written
// in ASCII digits alone, else `fallback`. Unset or empty, the fallback is taken silently; any other value that
// cannot be used is told once per process and variable through `warn_user` (a script's author set it and
// must learn that it is not in force), naming the variable, the value and the number used:
// `OMBRELIX_RPC_TIMEOUT_MS="300ms" is not a positive whole number of milliseconds; using 60000`, or
// `... is more than 1000000000000 milliseconds; using 60000`.
std::uint64_t env_count(const char* name, std::string_view unit, std::uint64_t fallback, std::uint64_t maximum);
// The same, for a caller that tells the user whether the setting is in force: the variable's value when it can
// be used, else nothing (the warning still names `fallback`).
std::optional<std::uint64_t> env_count_if_set(const char* name, std::string_view unit, std::uint64_t fallback,
                                              std::uint64_t maximum);

// A duration setting in milliseconds (`env_count`): at most 10^12 ms (about 31 years), which keeps any
// deadline made from it within the clocks' range.
std::chrono::milliseconds env_milliseconds(const char* name, std::chrono::milliseconds fallback);

}  // namespace ombrelix::util
