#pragma once
// What every harness checks besides "no crash, no sanitizer report": a value that was read and written
// reads back, and writing it again gives the same text or bytes.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ombrelix/record/record.hpp"

// A broken expectation: abort, so that libFuzzer keeps the input as a crash.
#define OMBRELIX_FUZZ_CHECK(condition)                                                                \
    do {                                                                                              \
        if (!(condition)) {                                                                           \
            std::fprintf(stderr, "fuzz check failed: %s at %s:%d\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                             \
        }                                                                                             \
    } while (0)

namespace ombrelix::fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// JSON written from v reads back as a T, whose JSON is the same text. A value that JSON cannot hold (a map
// key that is not text) is refused with "key must be a string".
template <class T>
void check_json_round_trip(const T& v) {
    const auto text = record::to_json(v);
    if (!text.ok()) {
        OMBRELIX_FUZZ_CHECK(text.error().text() == "key must be a string");
        return;
    }
    const auto back = record::from_json<T>(text.value());
    // MessagePack nests up to 1024 levels, JSON text up to 128.
    if (!back.ok() && back.error().message == "recursion limit exceeded") return;
    OMBRELIX_FUZZ_CHECK(back.ok());
    const auto again = record::to_json(back.value());
    OMBRELIX_FUZZ_CHECK(again.ok() && again.value() == text.value());
}

// MessagePack written from v reads back as a T, whose MessagePack is the same bytes.
template <class T>
void check_msgpack_round_trip(const T& v) {
    const record::Bytes bytes = record::to_msgpack(v);
    const auto back = record::from_msgpack<T>(bytes);
    OMBRELIX_FUZZ_CHECK(back.ok());
    OMBRELIX_FUZZ_CHECK(record::to_msgpack(back.value()) == bytes);
}

// A value that was read writes and reads back in both formats.
template <class T>
void check_round_trips(const Result<T, record::ReadError>& read) {
    if (!read.ok()) return;
    check_json_round_trip(read.value());
    check_msgpack_round_trip(read.value());
}

}  // namespace ombrelix::fuzz
