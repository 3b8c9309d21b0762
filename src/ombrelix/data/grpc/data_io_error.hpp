#pragma once
// The data library's input/output error. It carries the gRPC status and transport failures, so it sits beside
// them, below the input steps (`io/`) and the queries that turn it into their texts (`io/query_errors.hpp`).
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/data/errors/data_format_error.hpp"
#include "ombrelix/data/grpc/grpc_status.hpp"
#include "ombrelix/data/grpc/transport_error.hpp"

namespace ombrelix::data {

struct DataIoErrorKinds {
    // The operating system's I/O error, by its message.
    struct Io {
        std::string message;
        friend bool operator==(const Io&, const Io&) = default;
    };
    struct Parquet {
        std::string message;
        friend bool operator==(const Parquet&, const Parquet&) = default;
    };
    struct Common {
        DataFormatError error;
        friend bool operator==(const Common&, const Common&) = default;
    };
    // An address that did not decode: a bad checksum, or else the hexadecimal decoding error's text.
    struct Address {
        bool bad_checksum = false;
        std::string hex_error;
        friend bool operator==(const Address&, const Address&) = default;
    };
    struct Internal {
        std::string message;
        friend bool operator==(const Internal&, const Internal&) = default;
    };
    // The status that ended a gRPC call.
    struct Status {
        GrpcStatus status;
        friend bool operator==(const Status&, const Status&) = default;
    };
    // A failure of the gRPC transport outside a call (url, trusted roots, connection).
    struct Transport {
        TransportError error;
        friend bool operator==(const Transport&, const Transport&) = default;
    };
    struct InvalidArgument {
        std::string message;
        friend bool operator==(const InvalidArgument&, const InvalidArgument&) = default;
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
    // The general error value: this error's text, with its source chain as the causes; the error itself
    // stays reachable as its source (`source<DataIoError>()`).
    Error to_error() const;
};

}  // namespace ombrelix::data
