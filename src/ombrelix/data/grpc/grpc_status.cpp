/*
 * Maps status codes to their names and descriptions through one table indexed by the code's
 * numeric value, and renders a GrpcStatus as user text, debug text or a metadata map. Both text
 * forms build on metadata_text, which shows a value whose key ends in "-bin" only by its byte
 * count. without_api_key runs the message and every text metadata value through EndpointSecrets
 * and leaves binary values as they are.
 */
#include "ombrelix/data/grpc/grpc_status.hpp"

#include <array>

#include <fmt/format.h>

#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/data/config/endpoint_secrets.hpp"

namespace ombrelix::data {

namespace {

struct CodeTexts {
    std::string_view name;
    std::string_view description;
};

// Entry i belongs to StatusCode value i, so both lookups index it directly; the 17 entries cover
// the enum's values 0 to 16.
constexpr std::array<CodeTexts, 17> kCodes{{
    {"Ok", "The operation completed successfully"},
    {"Cancelled", "The operation was cancelled"},
    {"Unknown", "Unknown error"},
    {"InvalidArgument", "Client specified an invalid argument"},
    {"DeadlineExceeded", "Deadline expired before operation could complete"},
    {"NotFound", "Some requested entity was not found"},
    {"AlreadyExists", "Some entity that we attempted to create already exists"},
    {"PermissionDenied", "The caller does not have permission to execute the specified operation"},
    {"ResourceExhausted", "Some resource has been exhausted"},
    {"FailedPrecondition", "The system is not in a state required for the operation's execution"},
    {"Aborted", "The operation was aborted"},
    {"OutOfRange", "Operation was attempted past the valid range"},
    {"Unimplemented", "Operation is not implemented or not supported"},
    {"Internal", "Internal error"},
    {"Unavailable", "The service is currently unavailable"},
    {"DataLoss", "Unrecoverable data loss or corruption"},
    {"Unauthenticated", "The request does not have valid authentication credentials"},
}};

// The size check keeps substr from being given a start past the end of a key shorter than four
// characters: "trace-bin" is binary, "bin" is not.
bool is_binary_key(std::string_view key) { return key.size() >= 4 && key.substr(key.size() - 4) == "-bin"; }

}  // namespace

// Every int outside 0..16 becomes Unknown: 16 gives Unauthenticated, while 17 and -1 both give
// Unknown.
StatusCode status_code_from_int(int code) {
    return code >= 0 && code < static_cast<int>(kCodes.size()) ? static_cast<StatusCode>(code) : StatusCode::Unknown;
}

// Indexes the table by the enum value, which status_code_from_int keeps within the table for codes
// read from the wire.
std::string_view status_code_description(StatusCode code) { return kCodes[static_cast<std::size_t>(code)].description; }

std::string_view status_code_name(StatusCode code) { return kCodes[static_cast<std::size_t>(code)].name; }

// Entries stay in their stored order, duplicates included, each as a quoted key, ": " and its
// value.
std::string GrpcStatus::metadata_text() const {
    std::string out = "{";
    for (std::size_t i = 0; i < metadata.size(); ++i) {
        if (i > 0) out += ", ";
        core::append_debug_quoted(out, metadata[i].key);
        out += ": ";
        // A binary value is shown only by its size: a 3-byte value under "trace-bin" appears as <3
        // bytes>.
        if (is_binary_key(metadata[i].key))
            fmt::format_to(std::back_inserter(out), "<{} bytes>", metadata[i].value.size());
        else
            core::append_debug_quoted(out, metadata[i].value);
    }
    return out + "}";
}

std::string GrpcStatus::text() const {
    // Uses the description rather than the name, so InvalidArgument reads "status: 'Client
    // specified an invalid argument'"; message and metadata are appended only when non-empty.
    std::string out = fmt::format("status: '{}'", status_code_description(code));
    if (!message.empty()) {
        out += ", self: ";
        core::append_debug_quoted(out, message);
    }
    if (!metadata.empty()) {
        out += ", metadata: ";
        out += metadata_text();
    }
    return out;
}

std::string GrpcStatus::debug_text() const {
    // The doubled braces are fmt's escapes for the literal braces around the fields.
    return fmt::format("Status {{ code: {}, message: {}, metadata: {} }}", status_code_name(code),
                       core::debug_quoted(message), metadata_text());
}

// Binary values are left as they are; only the message and text values pass through scrub.
GrpcStatus without_api_key(GrpcStatus status, const std::optional<std::string>& api_key) {
    const EndpointSecrets secrets(api_key);
    status.message = secrets.scrub(status.message);
    for (MetadataEntry& entry : status.metadata)
        if (!is_binary_key(entry.key)) entry.value = secrets.scrub(entry.value);
    return status;
}

}  // namespace ombrelix::data
