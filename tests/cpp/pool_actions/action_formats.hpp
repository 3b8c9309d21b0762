#pragma once
// Reads one JSON case in the four forms pool actions arrive in: JSON text, YAML text (the same text, a YAML
// flow document), MessagePack (the JSON value packed) and Python objects (the JSON value read with the
// Python flavour). Errors are compared by their message, without the position a text source adds.
#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "ombrelix/record/yaml.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"

namespace ombrelix::uniswap_v3 {
// Failing comparisons show the actions' debug texts.
inline void PrintTo(const RawUniswapV3Action& action, std::ostream* os) { *os << action.debug_text(); }
inline void PrintTo(const PyUniswapV3Action& action, std::ostream* os) { *os << action.debug_text(); }
inline void PrintTo(const AmountRequested& amounts, std::ostream* os) { *os << amounts.debug_text(); }
}  // namespace ombrelix::uniswap_v3

namespace ombrelix::uniswap_v3::testing {

enum class Format { Json, Yaml, MsgPack, Python };
inline constexpr std::array<Format, 4> kFormats = {Format::Json, Format::Yaml, Format::MsgPack, Format::Python};

inline std::string format_name(Format f) {
    switch (f) {
        case Format::Json: return "JSON";
        case Format::Yaml: return "YAML";
        case Format::MsgPack: return "MessagePack";
        case Format::Python: return "Python";
    }
    return {};
}

// {"name":N,"args":A} as {"args":A,"name":N} (N a quoted name or a number); other texts unchanged.
inline std::string args_first(const std::string& json) {
    constexpr std::string_view head = R"({"name":)";
    constexpr std::string_view args = R"(,"args":)";
    if (!json.starts_with(head) || !json.ends_with('}')) return json;
    const std::size_t name_end = json.find(args, head.size());
    if (name_end == std::string::npos) return json;
    const std::string_view name = std::string_view(json).substr(head.size(), name_end - head.size());
    const bool quoted = name.size() >= 2 && name.front() == '"' && name.back() == '"' &&
                        name.substr(1, name.size() - 2).find('"') == std::string_view::npos;
    const bool number = !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos;
    if (!quoted && !number) return json;
    const std::size_t args_start = name_end + args.size();
    return R"({"args":)" + json.substr(args_start, json.size() - 1 - args_start) + R"(,"name":)" + std::string(name) +
           "}";
}

// A value as MessagePack or as Python objects would deliver it.
template <class T>
Result<T, std::string> read_as(Format format, const record::Value& value) {
    Result<T, record::ReadError> read = err(record::ReadError("a text format needs the text"));
    if (format == Format::MsgPack) read = record::from_msgpack<T>(record::to_msgpack(value));
    if (format == Format::Python) read = record::from_value<T>(value, record::ValueFlavor::python());
    if (!read.ok()) return err(std::move(read).error().message);
    return std::move(read).value();
}

template <class T>
Result<T, std::string> read_as(Format format, std::string_view json) {
    Result<T, record::ReadError> read = err(record::ReadError(""));
    if (format == Format::Json)
        read = record::from_json<T>(json);
    else if (format == Format::Yaml)
        read = record::from_yaml<T>(json);
    else {
        auto value = record::from_json<record::Value>(json);
        if (!value.ok()) return err("test case is no JSON: " + value.error().text());
        return read_as<T>(format, *value);
    }
    if (!read.ok()) return err(std::move(read).error().message);
    return std::move(read).value();
}

// The error of reading `json` as T, or "ok".
template <class T>
std::string error_as(Format format, std::string_view json) {
    auto read = read_as<T>(format, json);
    return read.ok() ? std::string("ok") : read.error();
}

// Writes `value` in `format` and reads it back.
template <class T>
Result<T, std::string> round_trip(Format format, const T& value) {
    Result<T, record::ReadError> back = err(record::ReadError(""));
    switch (format) {
        case Format::Json: back = record::from_json<T>(record::to_json(value).value()); break;
        case Format::Yaml:
            back = record::from_yaml<T>(record::to_json(value, record::JsonLayout::indented()).value());
            break;
        case Format::MsgPack: back = record::from_msgpack<T>(record::to_msgpack(value)); break;
        case Format::Python: {
            auto written = record::to_value(value);
            if (!written.ok()) return err(written.error().text());
            back = record::from_value<T>(*written, record::ValueFlavor::python());
            break;
        }
    }
    if (!back.ok()) return err(back.error().text());
    return std::move(back).value();
}

// Integer action names, where the sources differ: JSON text has no integer tags and YAML reads the plain
// scalar as the name's text, while MessagePack and Python objects select the variant by its index.
// `unknown_4` is the unknown-variant error of the name "4"; `burn` an action named 1 (the burn).
template <class Action>
void expect_integer_names(const std::string& unknown_4, const std::string& burn) {
    const std::string json = R"({"name":4,"args":{}})";
    EXPECT_EQ(error_as<Action>(Format::Json, json), "invalid type: integer `4`, expected variant identifier");
    EXPECT_EQ(error_as<Action>(Format::Yaml, json), unknown_4);
    for (Format f : {Format::MsgPack, Format::Python}) {
        EXPECT_EQ(error_as<Action>(f, json), "invalid value: integer `4`, expected variant index 0 <= i < 4");
        auto read = read_as<Action>(f, burn);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->index(), 1u);
    }
}

}  // namespace ombrelix::uniswap_v3::testing
