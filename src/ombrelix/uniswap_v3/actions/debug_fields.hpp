#pragma once
// Debug forms shared by the pool actions' fields.
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace ombrelix::uniswap_v3::detail {

// "None", or "Some(" + the value's debug text + ")".
template <class T>
std::string debug_optional(const std::optional<T>& value) {
    return value ? "Some(" + value->debug_text() + ")" : std::string("None");
}

// A variant of one decimal field: "Amount0 { amount0: AmountConfig(Normal(2)) }".
template <class Config>
std::string debug_one_field(std::string_view variant, std::string_view field, const Config& value) {
    return fmt::format("{} {{ {}: {} }}", variant, field, value.debug_string());
}

// A variant of two decimal fields.
template <class Config>
std::string debug_two_fields(std::string_view variant, std::string_view first, const Config& a, std::string_view second,
                             const Config& b) {
    return fmt::format("{} {{ {}: {}, {}: {} }}", variant, first, a.debug_string(), second, b.debug_string());
}

}  // namespace ombrelix::uniswap_v3::detail
