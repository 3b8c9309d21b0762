/*
 * Reads environment variables. env_var returns the text, or why it cannot be used.
 * env_count_if_set parses a positive whole number up to a maximum and warns once per variable name
 * when a value is set but rejected. env_count and env_milliseconds fall back to a default when the
 * variable is unset, empty or rejected.
 */
#include "ombrelix/util/env_var.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/record/utf8.hpp"
#include "ombrelix/util/user_warning.hpp"

namespace ombrelix::util {
namespace {

constexpr std::string_view kSettingsTarget = "ombrelix::settings";
// The maximum that env_milliseconds passes to env_count.
constexpr std::uint64_t kMaxMilliseconds = 1'000'000'000'000;

// Whether `name` is warned about for the first time in this process.
bool first_warning_for(const char* name) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> warned;
    const std::lock_guard lock(mutex);
    // emplace reports an insertion only the first time a name is seen, so repeated reads of one
    // bad variable warn once.
    return warned.emplace(name).second;
}

}  // namespace

std::string EnvVarError::text() const {
    if (kind == Kind::NotPresent) return "environment variable not found";
    // The raw value is kept even though it is not valid UTF-8, and it is shown quoted.
    return "environment variable was not valid unicode: " + core::debug_quoted(raw_value);
}

std::string EnvVarError::debug_text() const { return core::debug_string(*this); }

void EnvVarError::write_debug(core::DebugFormatter& f) const {
    if (kind == Kind::NotPresent) return f.unit("NotPresent");
    f.tuple("NotUnicode").field(raw_value).finish();
}

Result<std::string, EnvVarError> env_var(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return err(EnvVarError{});
    std::string text(value);
    // Bytes that are not valid UTF-8 fail with the raw text attached.
    if (!record::valid_utf8(text)) return err(EnvVarError{EnvVarError::Kind::NotUnicode, std::move(text)});
    return text;
}

std::uint64_t env_count(const char* name, std::string_view unit, std::uint64_t fallback, std::uint64_t maximum) {
    return env_count_if_set(name, unit, fallback, maximum).value_or(fallback);
}

std::optional<std::uint64_t> env_count_if_set(const char* name, std::string_view unit, std::uint64_t fallback,
                                              std::uint64_t maximum) {
    const char* raw = std::getenv(name);
    const std::string_view value = raw == nullptr ? std::string_view() : std::string_view(raw);
    // Unset and empty are treated alike, and neither gives a warning.
    if (value.empty()) return std::nullopt;
    // Digits alone: no sign, no space, no exponent, no unit.
    const bool digits = std::all_of(value.begin(), value.end(), ascii::is_digit);
    std::uint64_t count = 0;
    // from_chars fails on a digit string beyond 64 bits, and that case is then counted as too
    // large.
    const bool parsed = digits && std::from_chars(value.data(), value.data() + value.size(), count).ec == std::errc();
    const bool too_large = digits && (!parsed || count > maximum);
    // Example with maximum 1000: "250" gives 250, while "2000" and a 25-digit string are too
    // large; "0", "-5" and "1e3" are not positive whole numbers.
    if (digits && !too_large && count > 0) return count;
    if (first_warning_for(name)) {
        const std::string problem = too_large ? fmt::format("is more than {} {}", maximum, unit)
                                              : fmt::format("is not a positive whole number of {}", unit);
        warn_user(kSettingsTarget,
                  fmt::format("{}={} {}; using {}", name, core::debug_quoted(value), problem, fallback));
    }
    // Here fallback appears only in the warning text; the caller substitutes it.
    return std::nullopt;
}

std::chrono::milliseconds env_milliseconds(const char* name, std::chrono::milliseconds fallback) {
    // A value above kMaxMilliseconds warns and gives the fallback instead.
    const auto count = env_count(name, "milliseconds", static_cast<std::uint64_t>(fallback.count()), kMaxMilliseconds);
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(count));
}

}  // namespace ombrelix::util
