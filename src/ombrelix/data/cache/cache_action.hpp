#pragma once
// How a cached call uses its cache file; shared by the call cache and the node's transport cache.
//   Cache:   read; on a miss fetch and write.     Write:  always fetch and write (an existing file stays).
//   Read:    read only; a miss is the error.      TryRead: read; on a miss fetch, write nothing.
//   Verify:  read, fetch, compare; a difference writes two mismatch files beside the cache file.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrelix::data {

enum class CacheAction : std::uint8_t { Cache, Write, Read, TryRead, Verify };

// "Cache", "Write", "Read", "TryRead" or "Verify".
std::string_view cache_action_text(CacheAction action);
// The action of exactly that name (case matters), or none.
std::optional<CacheAction> parse_cache_action(std::string_view text);

}  // namespace ombrelix::data
