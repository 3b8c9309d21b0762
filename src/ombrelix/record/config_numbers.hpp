#pragma once
// The forgiving number forms of configuration texts: `UInt64Config`, a count written as an integer, an exact
// float or a text such as 1_000_000 or 15e6; and the configuration timestamp, an integer count of seconds
// since 1970-01-01T00:00:00Z (`TimestampConfig`, or the `UnixSeconds` form of a UtcDateTime field).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/record/date_time.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::record {

struct UInt64Config {
    std::uint64_t value = 0;
    std::string debug_text() const { return "UInt64Config(" + std::to_string(value) + ")"; }
    friend bool operator==(const UInt64Config&, const UInt64Config&) = default;
};
Status record_read(Reader& r, UInt64Config& out);
void record_write(Writer& w, const UInt64Config& v);

// The text rule of UInt64Config: "_" removed, digits, optionally "e" and an exponent of at most 19.
std::optional<std::uint64_t> parse_uint64_config_text(std::string_view text);

// A UtcDateTime read and written as whole seconds since the epoch ("a unix timestamp in seconds").
struct UnixSeconds {
    static Status read(Reader& r, UtcDateTime& out);
    static void write(Writer& w, const UtcDateTime& v);
};

struct TimestampConfig {
    UtcDateTime instant;
    friend bool operator==(const TimestampConfig&, const TimestampConfig&) = default;
};
Status record_read(Reader& r, TimestampConfig& out);
void record_write(Writer& w, const TimestampConfig& v);

}  // namespace ombrelix::record
