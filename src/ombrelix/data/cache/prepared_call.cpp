/*
 * Builds each call's display text and, when a cache folder is set, its cache file path. The hash
 * behind the file name uses only the raw argument text.
 */
#include "ombrelix/data/cache/prepared_call.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ombrelix/util/log.hpp"
#include "ombrelix/util/siphash13.hpp"

namespace ombrelix::data {

// Only the arguments are hashed; the call name is a plain prefix. {:016X} pads the 64-bit hash to
// 16 upper-case hex digits.
std::string cache_file_name(std::string_view call_name, std::string_view arguments) {
    util::SipHasher13 hasher;
    hasher.write(arguments);  // the text as given: its line feeds count
    // The trailing byte is part of every name, so removing or changing it would stop earlier cache
    // files from being found.
    hasher.write_byte(0xFF);
    return fmt::format("{}-{:016X}", call_name, hasher.finish());
}

PreparedCall prepare_call(const CacheSettings& settings, std::string_view call_name, std::string_view arguments) {
    PreparedCall prepared;
    prepared.call = fmt::format("{}({})", call_name, arguments);
    // Line feeds are replaced only in the display text, so "a\nb" and "a b" share a call text but
    // get different cache files.
    std::replace(prepared.call.begin(), prepared.call.end(), '\n', ' ');
    if (!settings.cache_dir) {
        OMBRELIX_DEBUG("dalvorin_cache", "CALL {}", prepared.call);
        return prepared;
    }
    std::string path = *settings.cache_dir;
    // "/cache" becomes "/cache/", and "/cache/" is left as it is.
    if (!path.empty() && path.back() != '/') path += '/';
    path += cache_file_name(call_name, arguments);
    OMBRELIX_DEBUG("dalvorin_cache", "CALL {} -> {}", prepared.call, path);
    prepared.cache_path = std::move(path);
    return prepared;
}

}  // namespace ombrelix::data
