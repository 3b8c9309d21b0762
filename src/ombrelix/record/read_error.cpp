/*
 * Renders a read error with its optional position and builds the message texts every reader
 * shares, so their wording is decided in one place.
 */
#include "ombrelix/record/read_error.hpp"

#include <fmt/format.h>

namespace ombrelix::record {

std::string ReadError::text() const {
    if (!positioned()) return message;
    return fmt::format("{} at line {} column {}", message, line, column);
}

namespace msg {

std::string invalid_type(std::string_view found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length(std::size_t count, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", count, expected);
}

std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }

std::string duplicate_field(std::string_view name) { return fmt::format("duplicate field `{}`", name); }

std::string one_of(std::span<const std::string_view> names) {
    switch (names.size()) {
        case 0: return {};
        case 1: return fmt::format("`{}`", names[0]);
        case 2: return fmt::format("`{}` or `{}`", names[0], names[1]);
        default: break;
    }
    // Three or more names give "one of `a`, `b`, `c`", with commas between the names and none
    // after the last.
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

std::string unknown_field(std::string_view name, std::span<const std::string_view> expected) {
    // Checked first because one_of gives an empty text for no names, which would leave "expected "
    // with nothing after it.
    if (expected.empty()) return fmt::format("unknown field `{}`, there are no fields", name);
    return fmt::format("unknown field `{}`, expected {}", name, one_of(expected));
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
    if (expected.empty()) return fmt::format("unknown variant `{}`, there are no variants", name);
    return fmt::format("unknown variant `{}`, expected {}", name, one_of(expected));
}

std::string with_elements(std::string_view what, std::size_t n) {
    // n == 1 drops the plural s: "struct X with 1 element", but "with 0 elements" and "with 2
    // elements".
    return fmt::format("{} with {} element{}", what, n, n == 1 ? "" : "s");
}

std::string elements_in_sequence(std::size_t n) {
    return fmt::format("{} element{} in sequence", n, n == 1 ? "" : "s");
}

}  // namespace msg
}  // namespace ombrelix::record
