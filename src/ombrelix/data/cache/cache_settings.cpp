/*
 * Reads each cache setting from its environment variable through util::env_var and turns a bad
 * value into the default. from_env calls the single readers in a fixed order, and
 * current_correlation_id calls the correlation-id reader again for each log line. Unset or empty
 * values fall back silently. Values that are not Unicode, or that match no variant, fall back with
 * a warning.
 */
#include "ombrelix/data/cache/cache_settings.hpp"

#include <string_view>

#include "ombrelix/util/env_var.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::data {
namespace {

// Warning target for the readers used only by this cache; kStoreTarget is for the readers shared
// with the transport cache.
constexpr std::string_view kSettingsTarget = "dalvorin_cache::settings";
constexpr std::string_view kStoreTarget = "cache_common::cache_store";

using util::EnvVarError;

// True only for a failed read whose kind is NotUnicode; a failed read of any other kind falls back
// with no warning.
bool not_unicode(const Result<std::string, EnvVarError>& value) {
    return !value && value.error().kind == EnvVarError::Kind::NotUnicode;
}

// The length of the Unicode white-space character that `text` starts or ends with (`at_end`), else 0.
std::size_t white_space_length(std::string_view text, bool at_end) {
    // The non-ASCII white-space characters as UTF-8 sequences; each one is matched as a whole byte
    // sequence, never as a lone byte.
    static constexpr std::string_view kMultiByte[] = {
        "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
        "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    // Lets the trimming loops stop when the text is used up: an all-white-space value becomes ""
    // rather than looping forever.
    if (text.empty()) return 0;
    const char c = at_end ? text.back() : text.front();
    // ASCII space and the control range tab through carriage return (\t \n \v \f \r) are one byte
    // each.
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    for (std::string_view w : kMultiByte)
        if (at_end ? text.ends_with(w) : text.starts_with(w)) return w.size();
    return 0;
}

std::string trim_white_space(std::string_view text) {
    while (std::size_t n = white_space_length(text, false)) text.remove_prefix(n);
    while (std::size_t n = white_space_length(text, true)) text.remove_suffix(n);
    return std::string(text);
}

// A variable naming one variant of an enumeration (unset or empty: the fallback, silently).
template <class E>
E read_variant_setting(const char* variable, std::string_view target, std::optional<E> (*parse)(std::string_view),
                       E fallback, std::string_view what, std::string_view fallback_text) {
    // The value must name a variant for parse to return it; parse returning nullopt means no
    // match, so the code warns and uses the fallback.
    auto value = util::env_var(variable);
    if (value) {
        // An empty value is treated like an unset one, before parse sees it.
        if (value->empty()) return fallback;
        if (auto parsed = parse(*value)) return *parsed;
        OMBRELIX_WARN(target, "Invalid DALVORIN cache {} '{}': Matching variant not found; fallback to {}", what,
                      *value, fallback_text);
    } else if (not_unicode(value)) {
        OMBRELIX_WARN(target, "DALVORIN cache {} error: {}; fallback to {}", what, value.error().text(), fallback_text);
    }
    return fallback;
}

}  // namespace

std::optional<std::string> read_log_file_setting() {
    auto value = util::env_var("DALVORIN_LOG");
    if (value) {
        // Empty means no log here, whereas an empty DALVORIN_CACHE_DIR is kept.
        if (value->empty()) return std::nullopt;
        return std::move(value).value();
    }
    if (not_unicode(value))
        OMBRELIX_WARN(kStoreTarget, "DALVORIN log filename error: {}; fallback to no log", value.error().text());
    return std::nullopt;
}

CacheAction read_cache_action_setting() {
    return read_variant_setting("DALVORIN_CACHE_ACTION", kStoreTarget, parse_cache_action, CacheAction::Cache, "action",
                                "default Cache");
}

// Only the exact text "precall" turns pre-call lines on; any other set value, even "", warns and
// leaves them off.
bool read_log_options_setting() {
    auto value = util::env_var("DALVORIN_LOG_OPTIONS");
    if (value) {
        if (*value == "precall") return true;
        OMBRELIX_WARN(kSettingsTarget,
                      "DALVORIN log options error: invalid options '{}'; fallback to default log options", *value);
    } else if (not_unicode(value)) {
        OMBRELIX_WARN(kSettingsTarget, "DALVORIN log options error: {}; fallback to default log options",
                      value.error().text());
    }
    return false;
}

std::optional<std::string> read_cache_dir_setting() {
    auto value = util::env_var("DALVORIN_CACHE_DIR");
    // An empty value is kept; prepare_call then adds no '/', so cache files are named relative to
    // the working folder.
    if (value) return std::move(value).value();
    if (not_unicode(value))
        OMBRELIX_WARN(kSettingsTarget, "DALVORIN cache directory error: {}; fallback to no cache usage",
                      value.error().text());
    return std::nullopt;
}

CacheFormat read_cache_format_setting() {
    return read_variant_setting("DALVORIN_CACHE_FORMAT", kSettingsTarget, parse_cache_format, CacheFormat::MessagePack,
                                "format", "MessagePack");
}

std::optional<std::string> read_correlation_id_setting() {
    auto value = util::env_var("DALVORIN_CORRELATION_ID");
    // A value that is all white space still returns Some(""), so an empty bracket wins over the
    // process id.
    if (value) return trim_white_space(*value);
    if (not_unicode(value))
        OMBRELIX_WARN(kSettingsTarget, "DALVORIN correlation id error: {}; fallback to default process id",
                      value.error().text());
    return std::nullopt;
}

// The order of these calls fixes the order of the warnings. The correlation id read here is only
// the fallback for lines whose fresh read gives nothing.
CacheSettings CacheSettings::from_env() {
    CacheSettings settings;
    settings.log_file = read_log_file_setting();
    settings.precall = read_log_options_setting();
    settings.cache_dir = read_cache_dir_setting();
    settings.format = read_cache_format_setting();
    settings.action = read_cache_action_setting();
    settings.correlation_id = read_correlation_id_setting();
    return settings;
}

}  // namespace ombrelix::data
