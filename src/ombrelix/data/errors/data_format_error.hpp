#pragma once
// The data library's format error: a fault in the shape or content of data it read.
#include <optional>
#include <string>

namespace ombrelix::data {

struct DataFormatError {
    enum class Kind { Parquet, Schema, FromHexError, Conversion };

    Kind kind;
    // Parquet and FromHexError: the underlying error's text; Schema and Conversion: the description.
    std::string detail;

    static DataFormatError schema(std::string text) { return {Kind::Schema, std::move(text)}; }
    static DataFormatError conversion(std::string text) { return {Kind::Conversion, std::move(text)}; }

    // "Schema error: ..." and so on: the variant's prefix, then the payload's text.
    std::string text() const;
    // The underlying error (Parquet, hexadecimal decoding), for callers that look at the cause.
    std::optional<std::string> source_text() const;
    // The variant's name, then the payload's debug form in parentheses.
    std::string debug_text() const;

    friend bool operator==(const DataFormatError&, const DataFormatError&) = default;
};

}  // namespace ombrelix::data
