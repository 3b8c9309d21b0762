#pragma once
// The bodies of cache files, one encoding per result type: MessagePack (records as arrays of their
// fields, addresses and 128-bit amounts as bin, shortest headers), indented JSON (two spaces, no line
// feed at the end) and compact JSON (the Verify comparison). An absent optional result is nil / null.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/record/msgpack_writer.hpp"
#include "ombrelix/record/read_error.hpp"

namespace ombrelix::data {

template <CacheResult T>
record::Bytes encode_msgpack_body(const T& result);
// JSON fails on a map key that is not text ("key must be a string"), which a pool call's free-form
// arguments read from MessagePack may hold.
template <CacheResult T>
Result<std::string, record::ReadError> encode_json_body(const T& result);
template <CacheResult T>
Result<std::string, record::ReadError> encode_json_compact(const T& result);

// One value from the first byte; bytes after it are not looked at.
template <CacheResult T>
Result<T, record::ReadError> decode_msgpack_body(std::span<const std::uint8_t> body);
// Exactly one JSON value, white space around it; positions in errors count from the body's start.
template <CacheResult T>
Result<T, record::ReadError> decode_json_body(std::string_view body);

#define OMBRELIX_DECLARE_CACHE_BODY(T)                                                                  \
    extern template record::Bytes encode_msgpack_body<T>(const T&);                                     \
    extern template Result<std::string, record::ReadError> encode_json_body<T>(const T&);               \
    extern template Result<std::string, record::ReadError> encode_json_compact<T>(const T&);            \
    extern template Result<T, record::ReadError> decode_msgpack_body<T>(std::span<const std::uint8_t>); \
    extern template Result<T, record::ReadError> decode_json_body<T>(std::string_view);
OMBRELIX_FOR_EACH_CACHE_RESULT(OMBRELIX_DECLARE_CACHE_BODY)
#undef OMBRELIX_DECLARE_CACHE_BODY

}  // namespace ombrelix::data
