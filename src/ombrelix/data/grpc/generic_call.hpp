#pragma once
// Calls of the data service. Every method, unary too, is one generic streaming call: the request goes out
// as one message and the answer is read message by message to its end, so that an answer of two messages
// or of none is seen for what it is. Messages are decoded by our codec; a decode failure ends the call with
// status 13 and the decoder's text, a message above the limits' message limit (4 MiB unless set) with status
// 11 (`message_too_large_status`), a service silent for longer than the limits' idle limit with status 4
// (`idle_status`).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/grpc/authenticated_channel.hpp"
#include "ombrelix/data/grpc/grpc_status.hpp"
#include "ombrelix/data/grpc/protobuf_codec.hpp"

namespace ombrelix::data {

class RawCall {
public:
    // Sends the request (after the API-key step; nothing is sent when the call is cancelled already).
    static Result<RawCall, GrpcStatus> start(const AuthenticatedChannel& channel, std::string_view path,
                                             std::span<const std::uint8_t> request);

    RawCall(RawCall&&) noexcept;
    RawCall& operator=(RawCall&&) noexcept;
    // A call dropped before its end is cancelled.
    ~RawCall();

    // The next message's bytes (valid until the next call), none at the end of a successful answer, or the
    // status that ended the call (again on every later call).
    Result<std::optional<std::span<const std::uint8_t>>, GrpcStatus> next();

    // Ends the call here (cancelling it) with `status`, which later calls of `next` return.
    GrpcStatus fail(GrpcStatus status);

private:
    struct State;
    explicit RawCall(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The messages of a server-streaming answer, decoded one at a time.
template <proto::Message T>
class MessageStream {
public:
    explicit MessageStream(RawCall call, std::optional<T> first) : call_(std::move(call)), first_(std::move(first)) {}

    // The next message, none at the end of the stream, or the status that ended it.
    Result<std::optional<T>, GrpcStatus> next() {
        if (first_) return std::optional<T>(*std::exchange(first_, std::nullopt));
        return read(call_);
    }

    // Reads and decodes one message of `call`.
    static Result<std::optional<T>, GrpcStatus> read(RawCall& call) {
        const auto bytes = OMBRELIX_TRY(call.next());
        if (!bytes) return std::optional<T>();
        auto message = proto::decode<T>(*bytes);
        if (!message) return err(call.fail({StatusCode::Internal, message.error().text(), {}}));
        return std::optional<T>(std::move(*message));
    }

private:
    RawCall call_;
    std::optional<T> first_;
};

// A server-streaming call. A status that arrives before the first message fails the call itself; later
// ones are items of the stream.
template <proto::Message T, proto::Message Request>
Result<MessageStream<T>, GrpcStatus> open_stream(const AuthenticatedChannel& channel, std::string_view path,
                                                 const Request& request) {
    RawCall call = OMBRELIX_TRY(RawCall::start(channel, path, proto::encode(request)));
    std::optional<T> first = OMBRELIX_TRY(MessageStream<T>::read(call));
    return MessageStream<T>(std::move(call), std::move(first));
}

// A unary call: exactly one message, then a successful end.
template <proto::Message T, proto::Message Request>
Result<T, GrpcStatus> unary_call(const AuthenticatedChannel& channel, std::string_view path, const Request& request) {
    RawCall call = OMBRELIX_TRY(RawCall::start(channel, path, proto::encode(request)));
    std::optional<T> message = OMBRELIX_TRY(MessageStream<T>::read(call));
    if (!message) return err(GrpcStatus{StatusCode::Internal, "Missing response message.", {}});
    const auto more = OMBRELIX_TRY(call.next());
    if (more) return err(call.fail({StatusCode::Internal, "Expected one response message, got more", {}}));
    return std::move(*message);
}

}  // namespace ombrelix::data
