/*
 * Builds the statuses that end a call early (cancel, deadline, idle silence, an oversized
 * message), reads the two environment settings behind the idle and message-size limits, and checks
 * the API key before a call starts. Both variable names are defined once below, so the settings
 * readers and the refusal texts name the same variable.
 */
#include "ombrelix/data/grpc/authenticated_channel.hpp"

#include <limits>

#include <fmt/format.h>

#include "ombrelix/util/env_var.hpp"

namespace ombrelix::data {
namespace {

constexpr const char* kIdleLimitVariable = "OMBRELIX_GRPC_IDLE_TIMEOUT_MS";
constexpr const char* kMaxMessageVariable = "OMBRELIX_GRPC_MAX_MESSAGE_BYTES";

}  // namespace

GrpcStatus cancelled_status() { return {StatusCode::Cancelled, "Cancelled", {}}; }

GrpcStatus deadline_status() { return {StatusCode::DeadlineExceeded, "Deadline Exceeded", {}}; }

GrpcStatus idle_status(std::string_view path, std::chrono::milliseconds idle) {
    // Idle silence shares DeadlineExceeded with the deadline; only this text, naming the path, the
    // limit and its variable, tells the two apart.
    return {StatusCode::DeadlineExceeded,
            fmt::format("the data service sent nothing for {} ms during {} (idle limit, {})", idle.count(), path,
                        kIdleLimitVariable),
            {}};
}

std::chrono::milliseconds idle_limit_setting() {
    return util::env_milliseconds(kIdleLimitVariable, std::chrono::milliseconds(60'000));
}

MessageLimit max_message_setting() {
    const auto bytes =
        util::env_count_if_set(kMaxMessageVariable, "bytes", kMaxResponseMessage, std::numeric_limits<int>::max());
    // An empty result, whether unset or refused, keeps the 4 MiB default with from_setting false,
    // so refusals then leave the variable unnamed.
    if (!bytes) return MessageLimit{};
    return MessageLimit{*bytes, true};
}

GrpcStatus message_too_large_status(std::optional<std::size_t> length, MessageLimit limit) {
    const std::string found = length ? std::to_string(*length) : fmt::format("more than {}", limit.bytes);
    std::string text = fmt::format("Error, decoded message length too large: found {} bytes, the limit is: {} bytes",
                                   found, limit.bytes);
    if (limit.from_setting) text += fmt::format(" ({})", kMaxMessageVariable);
    return {StatusCode::OutOfRange, std::move(text), {}};
}

Result<void, GrpcStatus> AuthenticatedChannel::check_api_key() const {
    if (!api_key_) return {};
    // The transport aborts the process on any byte outside 0x20-0x7E in a metadata value.
    for (unsigned char c : *api_key_)
        if (c < 0x20 || c > 0x7e) return err(GrpcStatus{StatusCode::InvalidArgument, "invalid api key", {}});
    return {};
}

}  // namespace ombrelix::data
