#pragma once
// Naming a cached call: its call text ("name(arguments)", the header of its cache file and its name in the
// call log) and, when caching is on, its cache file "<dir>/<name>-<16 hex digits>", the digits being the
// SipHash-1-3 (zero keys) of the argument text and a byte 0xFF. The name depends on nothing but the call
// name and the argument text, so later processes find the files of earlier ones.
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/data/cache/cache_settings.hpp"

namespace ombrelix::data {

struct PreparedCall {
    std::string call;                       // line feeds replaced by blanks
    std::optional<std::string> cache_path;  // none when caching is off
};

// Emits the debug event "CALL {call}" or "CALL {call} -> {path}" (target "dalvorin_cache").
PreparedCall prepare_call(const CacheSettings& settings, std::string_view call_name, std::string_view arguments);

// The file name alone: "<call name>-<hash>".
std::string cache_file_name(std::string_view call_name, std::string_view arguments);

}  // namespace ombrelix::data
