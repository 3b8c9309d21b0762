#include "ombrelix/data/grpc/generic_call.hpp"

#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>

#include <charconv>

#include <fmt/format.h>

namespace ombrelix::data {

namespace {

// The operations of one call are issued one at a time, so each wait is for the one tag outstanding.
void* const kTag = reinterpret_cast<void*>(1);

struct CancelCall {
    grpc::ClientContext* context;
    void operator()() const { context->TryCancel(); }
};

// The channel enforces the client's limit (grpc_data_client.cpp) with status 8: "Received message larger than
// max (N vs. L)" for a message it received whole (and inflated), "Buffers full" for one that outgrew the
// connection's memory as it arrived, with a length still unknown. Both are the client's own refusal, told with
// its status and text.
std::optional<GrpcStatus> own_limit_refusal(const grpc::Status& status, MessageLimit limit) {
    if (status.error_code() != grpc::StatusCode::RESOURCE_EXHAUSTED) return std::nullopt;
    const std::string message = status.error_message();
    if (message == "Buffers full") return message_too_large_status(std::nullopt, limit);
    constexpr std::string_view kPrefix = "Received message larger than max (";
    const std::string suffix = fmt::format(" vs. {})", limit.bytes);
    std::string_view text = message;
    if (!text.starts_with(kPrefix) || !text.ends_with(suffix)) return std::nullopt;
    text = text.substr(kPrefix.size(), text.size() - kPrefix.size() - suffix.size());
    std::size_t length = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return message_too_large_status(length, limit);
}

}  // namespace

struct RawCall::State {
    std::shared_ptr<grpc::Channel> channel;  // the call keeps its connection
    std::optional<std::string> api_key;      // scrubbed from the status the service sends
    grpc::ClientContext context;
    grpc::CompletionQueue queue;
    std::unique_ptr<grpc::GenericClientAsyncReaderWriter> call;
    std::optional<std::stop_callback<CancelCall>> on_stop;  // dropped first: it reaches into `context`
    grpc::ByteBuffer buffer;
    grpc::Slice slice;              // the received message when it came in one slice
    proto::Bytes joined;            // else its bytes joined
    std::optional<GrpcStatus> end;  // set once the call is over: an OK status for a complete answer
    std::string path;
    std::optional<std::chrono::milliseconds> idle;  // the longest the service may stay silent
    MessageLimit max_message;
    bool idle_expired = false;

    ~State() {
        on_stop.reset();
        if (call && !end) {
            context.TryCancel();
            finish();
        }
        call.reset();
        queue.Shutdown();
        void* tag;
        bool ok;
        while (queue.Next(&tag, &ok)) {
        }
    }

    // Waits for the one operation outstanding: false when it failed. A service silent for longer than the
    // idle limit fails it too: the call is cancelled, and its status will be the idle status.
    bool wait() {
        void* tag = nullptr;
        bool ok = false;
        if (!idle || idle_expired) return queue.Next(&tag, &ok) && ok;
        switch (queue.AsyncNext(&tag, &ok, std::chrono::system_clock::now() + *idle)) {
            case grpc::CompletionQueue::GOT_EVENT: return ok;
            case grpc::CompletionQueue::SHUTDOWN: return false;
            case grpc::CompletionQueue::TIMEOUT: break;
        }
        idle_expired = true;
        context.TryCancel();
        (void)queue.Next(&tag, &ok);  // the cancelled operation completes at once
        return false;
    }

    // Reads the final status and the metadata the service sent with it.
    const GrpcStatus& finish() {
        grpc::Status status;
        call->Finish(&status, kTag);
        wait();
        GrpcStatus out{status_code_from_int(status.error_code()), status.error_message(), {}};
        for (const auto& [key, value] : context.GetServerTrailingMetadata()) {
            if (key == "grpc-status-details-bin") continue;
            out.metadata.push_back({std::string(key.data(), key.size()), std::string(value.data(), value.size())});
        }
        if (idle_expired)
            end = idle_status(path, *idle);
        else if (auto refusal = own_limit_refusal(status, max_message))
            end = std::move(*refusal);
        else
            end = without_api_key(std::move(out), api_key);
        return *end;
    }
};

RawCall::RawCall(std::unique_ptr<State> state) : state_(std::move(state)) {}
RawCall::RawCall(RawCall&&) noexcept = default;
RawCall& RawCall::operator=(RawCall&&) noexcept = default;
RawCall::~RawCall() = default;

Result<RawCall, GrpcStatus> RawCall::start(const AuthenticatedChannel& channel, std::string_view path,
                                           std::span<const std::uint8_t> request) {
    if (auto key = channel.check_api_key(); !key) return err(std::move(key).error());
    const CallLimits& limits = channel.limits();
    if (limits.stop.stop_requested()) return err(cancelled_status());

    auto state = std::make_unique<State>();
    state->channel = channel.channel();
    state->api_key = channel.api_key();
    state->path = path;
    state->idle = limits.idle;
    state->max_message = limits.max_message.value_or(MessageLimit{});
    if (limits.deadline) state->context.set_deadline(*limits.deadline);
    if (channel.api_key()) state->context.AddMetadata("x-api-key", *channel.api_key());
    if (channel.compression()) state->context.set_compression_algorithm(GRPC_COMPRESS_GZIP);

    grpc::GenericStub stub(state->channel);
    state->call = stub.PrepareCall(&state->context, std::string(path), &state->queue);
    if (!state->call) return err(GrpcStatus{StatusCode::Internal, "the call could not be set up", {}});
    if (limits.stop.stop_possible()) state->on_stop.emplace(limits.stop, CancelCall{&state->context});
    state->call->StartCall(kTag);
    if (!state->wait()) return err(state->finish());

    grpc::Slice slice(request.data(), request.size());
    const grpc::ByteBuffer message(&slice, 1);
    state->call->WriteLast(message, grpc::WriteOptions(), kTag);
    // A failed write means the call is over: its status tells why.
    if (!state->wait()) return err(state->finish());
    return RawCall(std::move(state));
}

Result<std::optional<std::span<const std::uint8_t>>, GrpcStatus> RawCall::next() {
    State& s = *state_;
    if (s.end) {
        if (s.end->code == StatusCode::Ok) return std::optional<std::span<const std::uint8_t>>();
        return err(*s.end);
    }
    s.call->Read(&s.buffer, kTag);
    if (!s.wait()) {
        const GrpcStatus& status = s.finish();
        if (status.code == StatusCode::Ok) return std::optional<std::span<const std::uint8_t>>();
        return err(status);
    }
    const std::size_t length = s.buffer.Length();
    if (length > s.max_message.bytes) return err(fail(message_too_large_status(length, s.max_message)));
    if (s.buffer.TrySingleSlice(&s.slice).ok())
        return std::optional<std::span<const std::uint8_t>>(std::span(s.slice.begin(), s.slice.size()));
    std::vector<grpc::Slice> slices;
    (void)s.buffer.Dump(&slices);
    s.joined.clear();
    for (const grpc::Slice& part : slices) s.joined.insert(s.joined.end(), part.begin(), part.end());
    return std::optional<std::span<const std::uint8_t>>(std::span<const std::uint8_t>(s.joined));
}

GrpcStatus RawCall::fail(GrpcStatus status) {
    State& s = *state_;
    if (!s.end) {
        s.context.TryCancel();
        s.finish();
    }
    s.end = status;
    return status;
}

}  // namespace ombrelix::data
