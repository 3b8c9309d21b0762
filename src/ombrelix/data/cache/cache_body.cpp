/*
 * Defines the body encoders and decoders as thin calls into the record library, then explicitly
 * instantiates them for each cache result type. The header declares these instantiations extern,
 * so other files link against these copies.
 */
#include "ombrelix/data/cache/cache_body.hpp"

#include "ombrelix/record/record.hpp"

namespace ombrelix::data {

template <CacheResult T>
record::Bytes encode_msgpack_body(const T& result) {
    return record::to_msgpack(result);
}

template <CacheResult T>
Result<std::string, record::ReadError> encode_json_body(const T& result) {
    // The indented layout is the one cache files get; the compact one below is the text a
    // verification compares.
    return record::to_json(result, record::JsonLayout::indented());
}

template <CacheResult T>
Result<std::string, record::ReadError> encode_json_compact(const T& result) {
    return record::to_json(result, record::JsonLayout::compact());
}

template <CacheResult T>
Result<T, record::ReadError> decode_msgpack_body(std::span<const std::uint8_t> body) {
    return record::from_msgpack<T>(body);
}

template <CacheResult T>
Result<T, record::ReadError> decode_json_body(std::string_view body) {
    return record::from_json<T>(body);
}

// Gives one line per function template, so a type added to OMBRELIX_FOR_EACH_CACHE_RESULT gets all
// five here; the extern list in the header must stay in step.
#define OMBRELIX_DEFINE_CACHE_BODY(T)                                                            \
    template record::Bytes encode_msgpack_body<T>(const T&);                                     \
    template Result<std::string, record::ReadError> encode_json_body<T>(const T&);               \
    template Result<std::string, record::ReadError> encode_json_compact<T>(const T&);            \
    template Result<T, record::ReadError> decode_msgpack_body<T>(std::span<const std::uint8_t>); \
    template Result<T, record::ReadError> decode_json_body<T>(std::string_view);
OMBRELIX_FOR_EACH_CACHE_RESULT(OMBRELIX_DEFINE_CACHE_BODY)
#undef OMBRELIX_DEFINE_CACHE_BODY

}  // namespace ombrelix::data
