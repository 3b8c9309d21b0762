#pragma once
// Reading cache files back. The first line must be the call text byte for byte (a carriage return stays
// part of the line), the second is skipped, the third names the body's format, whatever format the
// settings now choose. A missing file and a damaged one are both errors, told apart by their text:
//   "Error reading cache file '<path>': <system text>"     "Invalid header from cache file"
//   "Inconsistent function call from cache file"            "Invalid DATA delimiter"
//   "Invalid DATA format: Matching variant not found"       the body decoder's message
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_format.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"

namespace ombrelix::data {

template <CacheResult T>
Result<T, Error> read_cache_entry(std::string_view call, const std::string& path);

struct HeaderLine {
    std::string_view line;  // without its line feed
    std::size_t used = 0;   // the line's length and one for the line feed
};
// The line before the first line feed, when there is one and it is UTF-8.
std::optional<HeaderLine> next_header_line(std::string_view bytes);

// The format named by a third line "__DATA(<name>)__".
Result<CacheFormat, Error> parse_data_delimiter(std::string_view line);

// "Error reading cache file '<path>': <system text>".
Error cache_read_error(const std::string& path, int code);

struct CacheFileBody {
    CacheFormat format;
    std::string_view body;
};
// Checks the three header lines of a whole file against the call text and finds the body.
Result<CacheFileBody, Error> split_cache_file(std::string_view file, std::string_view call);

#define OMBRELIX_DECLARE_CACHE_READER(T) \
    extern template Result<T, Error> read_cache_entry<T>(std::string_view, const std::string&);
OMBRELIX_FOR_EACH_CACHE_RESULT(OMBRELIX_DECLARE_CACHE_READER)
#undef OMBRELIX_DECLARE_CACHE_READER

}  // namespace ombrelix::data
