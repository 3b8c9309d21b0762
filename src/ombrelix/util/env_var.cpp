#include "ombrelix/util/env_var.hpp"

#include <charconv>
#include <cstdlib>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/record/utf8.hpp"

namespace ombrelix::util {

std::string EnvVarError::text() const {
    if (kind == Kind::NotPresent) return "environment variable not found";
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
    if (!record::valid_utf8(text)) return err(EnvVarError{EnvVarError::Kind::NotUnicode, std::move(text)});
    return text;
}

std::optional<std::chrono::milliseconds> env_milliseconds(const char* name) {
    auto value = env_var(name);
    if (!value) return std::nullopt;
    long long ms = 0;
    const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), ms);
    if (ec != std::errc() || end != value->data() + value->size() || ms <= 0) return std::nullopt;
    return std::chrono::milliseconds(ms);
}

}  // namespace ombrelix::util
