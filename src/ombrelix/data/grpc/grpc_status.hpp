#pragma once
// The gRPC status that ends a failed call: code, message and the metadata the service sent with it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrelix::data {

enum class StatusCode : std::uint8_t {
    Ok = 0,
    Cancelled = 1,
    Unknown = 2,
    InvalidArgument = 3,
    DeadlineExceeded = 4,
    NotFound = 5,
    AlreadyExists = 6,
    PermissionDenied = 7,
    ResourceExhausted = 8,
    FailedPrecondition = 9,
    Aborted = 10,
    OutOfRange = 11,
    Unimplemented = 12,
    Internal = 13,
    Unavailable = 14,
    DataLoss = 15,
    Unauthenticated = 16,
};

// A code received on the wire; codes the protocol does not define are Unknown.
StatusCode status_code_from_int(int code);
// "The operation completed successfully", ..., "The request does not have valid authentication credentials".
std::string_view status_code_description(StatusCode code);
// "Ok", "Cancelled", ..., "Unauthenticated".
std::string_view status_code_name(StatusCode code);

struct MetadataEntry {
    std::string key;
    std::string value;  // bytes for a key ending in "-bin"
    friend bool operator==(const MetadataEntry&, const MetadataEntry&) = default;
};

struct GrpcStatus {
    StatusCode code = StatusCode::Unknown;
    std::string message;
    std::vector<MetadataEntry> metadata;

    // "status: '<description>'", then ", self: " and the quoted message when there is one, then
    // ", metadata: " and the metadata's debug text when there is any.
    std::string text() const;
    // Status { code: InvalidArgument, message: "invalid api key", metadata: {} }
    std::string debug_text() const;
    // {"key": "value", "trace-bin": <3 bytes>}: every entry in order, values debug-quoted, binary values by size.
    std::string metadata_text() const;

    friend bool operator==(const GrpcStatus&, const GrpcStatus&) = default;
};

// The status a service sent, with `api_key` scrubbed from its message and its text metadata: a service that
// echoes the request would otherwise show the key in every error text and log line made from the status.
GrpcStatus without_api_key(GrpcStatus status, const std::optional<std::string>& api_key);

}  // namespace ombrelix::data
