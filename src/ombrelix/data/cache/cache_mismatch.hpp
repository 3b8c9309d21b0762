#pragma once
// Verification: a stored and a fresh result agree when their compact JSON texts are equal (token-pair
// rows are compared without `evaluated_at`, the moment the query made them). When they differ, both are
// kept beside the cache file, under a random number n (8 upper-case hex digits), as cache files with a
// JSON body:
//   <cache file>.mismatch_<n>.ref.json    the stored result
//   <cache file>.mismatch_<n>.call.json   the fresh result
// The cache file itself never changes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ombrelix/data/cache/cache_result_types.hpp"

namespace ombrelix::data {

// The mismatch number when the two differ (the files were attempted), none when they agree.
template <CacheResult T>
std::optional<std::uint32_t> check_cache_mismatch(std::string_view call, const std::string& path, const T& reference,
                                                  const T& fresh);

// The text the comparison looks at.
template <CacheResult T>
std::string verification_text(const T& result);

// Writes the two files of mismatch `number`.
template <CacheResult T>
void write_mismatch_files(std::string_view call, const std::string& path, std::uint32_t number, const T& reference,
                          const T& fresh);

// The reference and call paths of mismatch `number` of a cache file.
std::pair<std::string, std::string> mismatch_paths(const std::string& path, std::uint32_t number);

// Uniform over 32 bits, from this thread's generator seeded by the operating system.
std::uint32_t draw_mismatch_number();

#define OMBRELIX_DECLARE_CACHE_MISMATCH(T)                                                                      \
    extern template std::optional<std::uint32_t> check_cache_mismatch<T>(std::string_view, const std::string&,  \
                                                                         const T&, const T&);                   \
    extern template std::string verification_text<T>(const T&);                                                 \
    extern template void write_mismatch_files<T>(std::string_view, const std::string&, std::uint32_t, const T&, \
                                                 const T&);
OMBRELIX_FOR_EACH_CACHE_RESULT(OMBRELIX_DECLARE_CACHE_MISMATCH)
#undef OMBRELIX_DECLARE_CACHE_MISMATCH

}  // namespace ombrelix::data
