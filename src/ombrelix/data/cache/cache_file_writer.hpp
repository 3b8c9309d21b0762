#pragma once
// Writing cache files. A cache file is three lines and a body:
//   <call text>\n
//   count=<count>, size=<body bytes>\n
//   __DATA(<MessagePack|JSON>)__\n
//   <body, nothing after it>
// A file is never overwritten: when anything exists at the path the writer stops silently (the first
// writer wins, also across processes sharing the folder). The file is written under a temporary dot name
// in the same folder (".<name>.<pid>.<tid>.tmp") and then published under its final name without
// replacing anything, so a writer killed half-way never leaves a final file that a later run would read (its
// temporary goes with a later write in the folder, util/file_write.hpp).
// Failures are ERROR events (target "dalvorin_cache"); the caller learns nothing of them.
#include <cstdint>
#include <string>
#include <string_view>

#include "ombrelix/data/cache/cache_format.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"

namespace ombrelix::data {

template <CacheResult T>
void write_cache_entry(std::string_view call, const std::string& path, std::uint64_t count, const T& result,
                       CacheFormat format);

// A cache file with a JSON body and count 0 (the mismatch files of a verification).
template <CacheResult T>
void write_json_file(std::string_view call, const std::string& path, const T& result);

// The three header lines for a body of `body_size` bytes.
std::string cache_file_header(std::string_view call, std::uint64_t count, std::size_t body_size, CacheFormat format);

#define OMBRELIX_DECLARE_CACHE_WRITER(T)                                                                     \
    extern template void write_cache_entry<T>(std::string_view, const std::string&, std::uint64_t, const T&, \
                                              CacheFormat);                                                  \
    extern template void write_json_file<T>(std::string_view, const std::string&, const T&);
OMBRELIX_FOR_EACH_CACHE_RESULT(OMBRELIX_DECLARE_CACHE_WRITER)
#undef OMBRELIX_DECLARE_CACHE_WRITER

}  // namespace ombrelix::data
