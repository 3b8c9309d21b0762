#pragma once
// The one error type of the record layer: a reader's message and, for sources that have them (JSON text,
// YAML, TOML), the line and column where reading stopped.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ombrelix::record {

struct ReadError {
    std::string message;
    // 0 when the error carries no position (yet). Readers that have positions give an unpositioned error the
    // position of the compound value it leaves, the way a recursive-descent reader reports it.
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    ReadError() = default;
    explicit ReadError(std::string msg) : message(std::move(msg)) {}
    ReadError(std::string msg, std::uint32_t l, std::uint32_t c) : message(std::move(msg)), line(l), column(c) {}

    bool positioned() const { return line != 0; }
    // The message, then " at line L column C" when positioned.
    std::string text() const;

    friend bool operator==(const ReadError&, const ReadError&) = default;
};

// The fixed message frames every reader shares.
namespace msg {
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t count, std::string_view expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);
// "unknown field `x`, expected `a` or `b`" (or ", there are no fields").
std::string unknown_field(std::string_view name, std::span<const std::string_view> expected);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);
// "struct X with N elements" ("with 1 element" for one).
std::string with_elements(std::string_view what, std::size_t n);
// "N elements in sequence" ("1 element in sequence").
std::string elements_in_sequence(std::size_t n);
}  // namespace msg

}  // namespace ombrelix::record
