/*
 * Converts CacheFormat to and from its name; any value other than JSON prints as MessagePack.
 */
#include "ombrelix/data/cache/cache_format.hpp"

namespace ombrelix::data {

std::string_view cache_format_text(CacheFormat format) { return format == CacheFormat::JSON ? "JSON" : "MessagePack"; }

std::optional<CacheFormat> parse_cache_format(std::string_view text) {
    if (text == "JSON") return CacheFormat::JSON;
    if (text == "MessagePack") return CacheFormat::MessagePack;
    return std::nullopt;
}

}  // namespace ombrelix::data
