#pragma once
// The data library's input/output error. Until the gRPC client exists, the gRPC status and transport
// payloads are held as their texts.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/data/errors/data_format_error.hpp"

namespace ombrelix::data {

struct DataIoErrorKinds {
    // The operating system's I/O error, by its message.
    struct Io {
        std::string message;
    };
    struct Parquet {
        std::string message;
    };
    struct Common {
        DataFormatError error;
    };
    // An address that did not decode: a bad checksum, or else the hexadecimal decoding error's text.
    struct Address {
        bool bad_checksum = false;
        std::string hex_error;
    };
    struct Internal {
        std::string message;
    };
    // A gRPC status, by its display text.
    struct Status {
        std::string status_text;
    };
    // A gRPC transport error: its kind's text ("transport error", "invalid URI", ...) and its cause.
    struct Transport {
        std::string kind_text;
        std::optional<std::string> cause;
    };
    struct InvalidArgument {
        std::string message;
    };

    using Kind = std::variant<Io, Parquet, Common, Address, Internal, Status, Transport, InvalidArgument>;
};

class DataIoError : public VariantError<DataIoErrorKinds> {
public:
    using VariantError::VariantError;

    // The variant's prefix followed by the payload's display text.
    std::string text() const;
    // The chain of underlying errors below this one, outermost first (empty for Internal and
    // InvalidArgument, which carry no source).
    std::vector<std::string> source_chain() const;
    // The variant's name, then the payload's debug form in parentheses.
    std::string debug_text() const;
    // The general error value: this error's text, with its source chain as the causes.
    Error to_error() const;
};

}  // namespace ombrelix::data
