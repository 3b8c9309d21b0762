#pragma once
// One connection to the data service with what every call through it carries: the API key (metadata
// "x-api-key"), the compression setting, and the caller's cancel token and deadline.
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/grpc/grpc_status.hpp"

namespace grpc {
class Channel;
}

namespace ombrelix::data {

// The largest response message accepted, decoded, unless OMBRELIX_GRPC_MAX_MESSAGE_BYTES says otherwise:
// 4 MiB.
inline constexpr std::size_t kMaxResponseMessage = 4 * 1024 * 1024;

// A limit on the response messages, and whether the user's OMBRELIX_GRPC_MAX_MESSAGE_BYTES set it (a refusal
// then names the variable: a person who never set it would look for it in vain).
struct MessageLimit {
    std::size_t bytes = kMaxResponseMessage;
    bool from_setting = false;
};

// What stops a wait of the client: a stop requested from another thread through the token's source (status
// 1, Cancelled), the deadline (status 4, DeadlineExceeded), or a service silent for longer than `idle` within
// a call (from the request to the first message, between messages, before the final status: status 4 with
// `idle_status`'s text). None is set by default: no wait is limited (queries set `idle`, see `connect`).
// And the largest response message accepted, decoded (none: `kMaxResponseMessage`; queries set the setting's).
struct CallLimits {
    std::stop_token stop;
    std::optional<std::chrono::system_clock::time_point> deadline;
    std::optional<std::chrono::milliseconds> idle;
    std::optional<MessageLimit> max_message = std::nullopt;
};

// The statuses of a wait stopped by its limits. The idle one names the call's method path and the limit:
// "the data service sent nothing for 60000 ms during /chain.v1.BlockService/GetBlocksByNumber (idle limit,
// OMBRELIX_GRPC_IDLE_TIMEOUT_MS)".
GrpcStatus cancelled_status();
GrpcStatus deadline_status();
GrpcStatus idle_status(std::string_view path, std::chrono::milliseconds idle);

// The idle limit of the queries' calls: OMBRELIX_GRPC_IDLE_TIMEOUT_MS (a positive whole number of
// milliseconds), else 60 s; a value that cannot be used keeps 60 s, with a warning (`util::env_count`).
std::chrono::milliseconds idle_limit_setting();

// The limit of the queries' calls: OMBRELIX_GRPC_MAX_MESSAGE_BYTES (a positive whole number of bytes, at most
// 2^31 - 1, the most the transport can be given), else `kMaxResponseMessage`; a value that cannot be used
// keeps the default, with a warning, and leaves the variable unnamed in refusals.
MessageLimit max_message_setting();
// The refusal of a message of `length` bytes beyond `limit`: status 11 "Error, decoded message length too
// large: found 4194305 bytes, the limit is: 4194304 bytes". A message cut off as it arrived, before its length
// was known, is only known to be longer than the limit: "... found more than 4194304 bytes, the limit is:
// 4194304 bytes". Either is followed by " (OMBRELIX_GRPC_MAX_MESSAGE_BYTES)" when that variable set the limit.
GrpcStatus message_too_large_status(std::optional<std::size_t> length, MessageLimit limit);

class AuthenticatedChannel {
public:
    AuthenticatedChannel(std::shared_ptr<grpc::Channel> channel, std::optional<std::string> api_key, bool compression,
                         CallLimits limits)
        : channel_(std::move(channel)),
          api_key_(std::move(api_key)),
          compression_(compression),
          limits_(std::move(limits)) {}

    const std::shared_ptr<grpc::Channel>& channel() const { return channel_; }
    const std::optional<std::string>& api_key() const { return api_key_; }
    bool compression() const { return compression_; }
    const CallLimits& limits() const { return limits_; }

    // The API-key step of every call: no key passes; a key holding a control byte, a tab, DEL or a byte
    // from 0x80 up fails with status 3 "invalid api key" before anything is sent.
    Result<void, GrpcStatus> check_api_key() const;

private:
    std::shared_ptr<grpc::Channel> channel_;
    std::optional<std::string> api_key_;
    bool compression_ = false;
    CallLimits limits_;
};

}  // namespace ombrelix::data
