#pragma once
// The body format of cache files: its name is written on a file's third line and read from
// DALVORIN_CACHE_FORMAT.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrelix::data {

enum class CacheFormat : std::uint8_t { JSON, MessagePack };

// "JSON" or "MessagePack".
std::string_view cache_format_text(CacheFormat format);
// The format of exactly that name (case matters), or none.
std::optional<CacheFormat> parse_cache_format(std::string_view text);

}  // namespace ombrelix::data
