/*
 * Renders a DataFormatError three ways. text() gives the kind's prefix plus the detail,
 * debug_text() gives the kind's name with the quoted detail, and source_text() exposes the detail
 * as a cause only for the kinds that wrap another error.
 */
#include "ombrelix/data/errors/data_format_error.hpp"

#include "ombrelix/core/debug_string.hpp"

namespace ombrelix::data {

namespace {

const char* prefix(DataFormatError::Kind kind) {
    switch (kind) {
        case DataFormatError::Kind::Parquet: return "Parquet error: ";
        case DataFormatError::Kind::Schema: return "Schema error: ";
        case DataFormatError::Kind::FromHexError: return "Hex error: ";
        case DataFormatError::Kind::Conversion: return "Conversion error: ";
    }
    // Reached only for a value outside the four kinds, which then gets an empty prefix.
    return "";
}

const char* name(DataFormatError::Kind kind) {
    switch (kind) {
        case DataFormatError::Kind::Parquet: return "Parquet";
        case DataFormatError::Kind::Schema: return "Schema";
        case DataFormatError::Kind::FromHexError: return "FromHexError";
        case DataFormatError::Kind::Conversion: return "Conversion";
    }
    return "";
}

}  // namespace

// For example, Schema with detail "x" gives "Schema error: x". FromHexError's prefix is "Hex
// error: ", not its name.
std::string DataFormatError::text() const { return prefix(kind) + detail; }

std::optional<std::string> DataFormatError::source_text() const {
    // Schema and Conversion hold their own description rather than a cause, so they report none.
    if (kind == Kind::Parquet || kind == Kind::FromHexError) return detail;
    return std::nullopt;
}

std::string DataFormatError::debug_text() const {
    return std::string(name(kind)) + "(" + core::debug_quoted(detail) + ")";
}

}  // namespace ombrelix::data
