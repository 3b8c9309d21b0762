// The seven methods, the unary and streaming call forms, stopping a wait, and the time conversions.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "data/row_bytes.hpp"
#include "grpc/fake_data_service.hpp"
#include "ombrelix/data/grpc/block_service_calls.hpp"
#include "ombrelix/data/grpc/block_time.hpp"
#include "ombrelix/data/grpc/grpc_data_client.hpp"

namespace ombrelix::data {
namespace {

using test::json_text;

// Each test talks to the fixture's fake data service, which plays back a scripted answer per
// method and records every request it parses.
class CallsTest : public test::DataServiceTest {
protected:
    // A client of the fake service's URL with the API key "key". The limits are empty unless a
    // test passes a stop token, a deadline or an idle limit.
    GrpcDataClient client(CallLimits limits = {}) {
        return GrpcDataClient::create(service().url(), "key", false, std::move(limits)).value();
    }
    // The fields of the only request received, as the protobuf runtime parsed them.
    std::string request_fields(const std::string& method) {
        // Expects exactly one recorded request. If none was recorded it returns "none", so the
        // caller's comparison fails instead of indexing an empty list.
        const auto requests = service().requests();
        EXPECT_EQ(requests.size(), 1u);
        if (requests.empty()) return "none";
        EXPECT_EQ(requests[0].find("method")->text(), method);
        return json_text(requests[0].find("fields"));
    }
};

// Reads until the stream ends or fails. An error stores its text in `status` when one is asked
// for; a present but empty item marks the end. Items read before an error are still returned.
template <class T>
std::vector<T> drain(MessageStream<T>& stream, std::string* status = nullptr) {
    std::vector<T> out;
    for (;;) {
        auto item = stream.next();
        if (!item) {
            if (status) *status = item.error().text();
            return out;
        }
        if (!*item) return out;
        out.push_back(std::move(**item));
    }
}

TEST_F(CallsTest, BlocksByNumberAndByTimestampStream) {
    // One scripted message repeated three times, with each repeat stepped by 1 in number and 12 in
    // timestamp: 7/84, 8/96, 9/108.
    service().script("GetBlocksByNumber", R"({"messages": [{"fields": {"number": 7, "timestamp": 84}, "repeat": 3,
                                              "step": {"number": 1, "timestamp": 12}}]})");
    // The zero start block does not show in the request fields, so only the end block, the largest
    // u32, appears.
    auto by_number = client().block_service_client()->get_blocks_by_number({0, 0xffffffff}).value();
    EXPECT_EQ(drain(by_number), (std::vector<chain_v1::BlockInfo>{{7, 84}, {8, 96}, {9, 108}}));
    EXPECT_EQ(request_fields("/chain.v1.BlockService/GetBlocksByNumber"), R"({"end_block":4294967295})");

    // reset clears the script and the recorded requests. With no script, the by-timestamp stream
    // ends empty.
    service().reset();
    auto by_time = client().block_service_client()->get_blocks_by_timestamp({5, 6}).value();
    EXPECT_TRUE(drain(by_time).empty());
    EXPECT_EQ(request_fields("/chain.v1.BlockService/GetBlocksByTimestamp"),
              R"({"start_timestamp":5,"end_timestamp":6})");
}

TEST_F(CallsTest, FirstAndLastBlockAroundATimestampAreUnary) {
    service().script("GetFirstBlockAfterTimestamp",
                     R"({"messages": [{"fields": {"block": {"number": 19000000, "timestamp": 1704067199}}}]})");
    const auto first = client().block_service_client()->get_first_block_after_timestamp({1704067200}).value();
    EXPECT_EQ(first.block, (chain_v1::BlockInfo{19000000, 1704067199}));
    EXPECT_EQ(request_fields("/chain.v1.BlockService/GetFirstBlockAfterTimestamp"), R"({"timestamp":1704067200})");

    service().reset();
    // An empty message answers with the default response, not an error. The zero timestamp leaves
    // the request fields empty.
    service().script("GetLastBlockBeforeTimestamp", R"({"messages": [{"fields": {}}]})");
    EXPECT_EQ(get_last_block_before_timestamp(client(), 0).value(),
              chain_v1::BlockInfoResponse{});  // no block: no error
    EXPECT_EQ(request_fields("/chain.v1.BlockService/GetLastBlockBeforeTimestamp"), "{}");
}

TEST_F(CallsTest, ExchangeRatesAndPoolPositionsAndTraces) {
    const auto v3 = client().uniswap_v3_service_client().value();
    // The price's hex text arrives as the bytes {1, 0}.
    service().script("GetExchangeRates",
                     R"({"messages": [{"fields": {"block_number": 5, "sqrt_price_x96": "0100", "tick": -3}}]})");
    // Twenty bytes of 0xab for the pool address. The start block 0 shows in the request fields
    // while the absent end block does not.
    auto rates = v3.get_exchange_rates({proto::Bytes(20, 0xab), 0, std::nullopt}).value();
    EXPECT_EQ(drain(rates), (std::vector<protocols_v1::ExchangeRate>{{5, {1, 0}, -3}}));
    EXPECT_EQ(request_fields("/protocols.v1.UniswapV3Service/GetExchangeRates"),
              R"({"pool_address":")" + test::repeat("ab", 20) + R"(","start_block":0})");

    service().reset();
    service().script("GetPoolPositions", R"({"messages": [{"fields": {"positions": [{"tick_lower": -5, "owner": "01",
                                             "token_id": 0}, {}]}}]})");
    // Positions come back whole. token_id 0 stays a present optional, and the empty second entry
    // equals the default position.
    const auto positions = v3.get_pool_positions({proto::Bytes(20, 1), 0}).value().positions;
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0].tick_lower, -5);
    EXPECT_EQ(positions[0].token_id, std::optional<std::uint64_t>(0));
    EXPECT_EQ(positions[1], protocols_v1::SelectedPoolPosition{});
    EXPECT_EQ(request_fields("/protocols.v1.UniswapV3Service/GetPoolPositions"),
              R"({"pool_address":")" + test::repeat("01", 20) + R"(","block_number":0})");

    service().reset();
    // Two selectors, the second empty, are sent as "01020304" and "". The trailing zero field does
    // not show.
    index_v1::GetTracesRequest request{proto::Bytes(20, 2), 1, 2, {{1, 2, 3, 4}, {}}, 0};
    auto traces = client().trace_service_client()->get_traces(request).value();
    EXPECT_TRUE(drain(traces).empty());
    EXPECT_EQ(
        request_fields("/index.v1.TraceService/GetTraces"),
        R"({"address":")" + test::repeat("02", 20) + R"(","start_block":1,"end_block":2,"selectors":["01020304",""]})");
}

TEST_F(CallsTest, AUnaryAnswerHoldsExactlyOneMessage) {
    const auto blocks = client().block_service_client().value();
    // A unary call fails with Internal when the answer holds two messages, and also when it holds
    // none.
    service().script("GetLastBlockBeforeTimestamp", R"({"messages": [{"hex": "0a00"}, {"hex": "0a00"}]})");
    EXPECT_EQ(blocks.get_last_block_before_timestamp({1}).error(),
              (GrpcStatus{StatusCode::Internal, "Expected one response message, got more", {}}));
    service().script("GetLastBlockBeforeTimestamp", R"({"messages": []})");
    EXPECT_EQ(blocks.get_last_block_before_timestamp({1}).error(),
              (GrpcStatus{StatusCode::Internal, "Missing response message.", {}}));
    // A status after the message wins.
    service().script("GetLastBlockBeforeTimestamp",
                     R"({"messages": [{"hex": "0a00"}], "status": {"code": 9, "message": "later"}})");
    EXPECT_EQ(blocks.get_last_block_before_timestamp({1}).error(),
              (GrpcStatus{StatusCode::FailedPrecondition, "later", {}}));
    // A message whose bytes do not decode fails the call with Internal and the decoder's text.
    service().script("GetLastBlockBeforeTimestamp", R"({"messages": [{"hex": "0a02"}]})");
    EXPECT_EQ(
        blocks.get_last_block_before_timestamp({1}).error(),
        (GrpcStatus{
            StatusCode::Internal, "failed to decode Protobuf message: BlockInfoResponse.block: buffer underflow", {}}));
}

TEST_F(CallsTest, StatusesCarryTheirMetadata) {
    // (The client's API key is "key": a text holding that word would show "<redacted>" in its place.)
    service().script(
        "GetLastBlockBeforeTimestamp",
        R"({"status": {"code": 16, "message": "who?", "metadata": [["x-why", "no user"], ["trace-bin", "00ff01"]]}})");
    const DataIoError error = get_last_block_before_timestamp(client(), 1).error();
    EXPECT_EQ(error.text(),
              "gRPC status error: status: 'The request does not have valid authentication credentials', "
              "self: \"who?\", metadata: {\"trace-bin\": <3 bytes>, \"x-why\": \"no user\"}");
}

TEST_F(CallsTest, AStatusBeforeTheFirstMessageFailsTheCallAfterItEndsTheStream) {
    const auto blocks = client().block_service_client().value();
    // A status with no message before it fails the call itself, before any stream is returned.
    service().script("GetBlocksByNumber", R"({"status": {"code": 5, "message": "none"}})");
    EXPECT_EQ(blocks.get_blocks_by_number({1, 2}).error(), (GrpcStatus{StatusCode::NotFound, "none", {}}));

    // Two messages then status 14: the stream yields both, then reports Unavailable, and a later
    // next() reports it again.
    service().script("GetBlocksByNumber",
                     R"({"messages": [{"hex": "0801"}, {"hex": "0802"}], "status": {"code": 14, "message": "gone"}})");
    auto stream = blocks.get_blocks_by_number({1, 2}).value();
    std::string status;
    EXPECT_EQ(drain(stream, &status).size(), 2u);
    EXPECT_EQ(status, "status: 'The service is currently unavailable', self: \"gone\"");
    EXPECT_EQ(stream.next().error().code, StatusCode::Unavailable);  // and again

    // The second message fails to decode, so only the first is returned and the third is never
    // read.
    service().script("GetBlocksByNumber", R"({"messages": [{"hex": "0801"}, {"hex": "0a00"}, {"hex": "0803"}]})");
    stream = blocks.get_blocks_by_number({1, 2}).value();
    EXPECT_EQ(drain(stream, &status).size(), 1u);
    EXPECT_EQ(status,
              "status: 'Internal error', self: \"failed to decode Protobuf message: BlockInfo.number: invalid wire "
              "type: LengthDelimited (expected Varint)\"");
}

TEST_F(CallsTest, AWaitStopsOnAStopRequestOrTheDeadline) {
    // "stall" has the service send its message and then hold the call open without ending it.
    service().script("GetBlocksByNumber", R"({"messages": [{"hex": "0801"}], "stall": true})");
    std::stop_source stop;
    // The limits are a stop token, an absolute deadline and an idle limit, in that order.
    const auto blocks = client({stop.get_token(), std::nullopt, std::nullopt}).block_service_client().value();
    auto stream = blocks.get_blocks_by_number({1, 2}).value();
    EXPECT_EQ(stream.next().value()->number, 1u);
    // The stop is requested 100 ms later from another thread, while this one waits inside next().
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    EXPECT_EQ(stream.next().error().code, StatusCode::Cancelled);
    canceller.join();
    // Nothing more is sent through a cancelled client.
    EXPECT_EQ(blocks.get_blocks_by_number({1, 2}).error(), cancelled_status());
    EXPECT_EQ(service().requests().size(), 1u);

    // The deadline is 200 ms ahead. It ends the stalled stream, and once it has passed, even
    // connecting a new channel fails with the deadline status.
    const auto deadline = std::chrono::system_clock::now() + std::chrono::milliseconds(200);
    const auto late = client({{}, deadline, std::nullopt}).block_service_client().value();
    auto stalled = late.get_blocks_by_number({1, 2}).value();
    EXPECT_EQ(stalled.next().value()->number, 1u);
    EXPECT_EQ(stalled.next().error().code, StatusCode::DeadlineExceeded);
    EXPECT_EQ(client({{}, deadline, std::nullopt}).connect_channel().error(),
              DataIoError(DataIoError::Status{deadline_status()}));
}

TEST_F(CallsTest, AServiceSilentBeyondTheIdleLimitEndsTheCall) {
    service().script("GetBlocksByNumber", R"({"messages": [{"hex": "0801"}], "stall": true})");
    // An idle limit of 200 ms between received messages.
    const auto blocks = client({{}, std::nullopt, std::chrono::milliseconds(200)}).block_service_client().value();
    auto stream = blocks.get_blocks_by_number({1, 2}).value();
    EXPECT_EQ(stream.next().value()->number, 1u);
    EXPECT_EQ(stream.next().error(),
              idle_status("/chain.v1.BlockService/GetBlocksByNumber", std::chrono::milliseconds(200)));
    EXPECT_EQ(idle_status("/chain.v1.BlockService/GetBlocksByNumber", std::chrono::milliseconds(200)).message,
              "the data service sent nothing for 200 ms during /chain.v1.BlockService/GetBlocksByNumber (idle "
              "limit, OMBRELIX_GRPC_IDLE_TIMEOUT_MS)");

    // A slow answer within the limit is read whole: the limit holds between messages, not over the call.
    service().script("GetBlocksByNumber", R"({"messages": [{"hex": "0801"}, {"hex": "0802"}], "delay": 0.1,
                                              "interval": 0.1})");
    stream = blocks.get_blocks_by_number({1, 2}).value();
    EXPECT_EQ(drain(stream).size(), 2u);
}

TEST_F(CallsTest, AStreamDroppedEarlyIsCancelled) {
    // This stream is dropped in its own scope while the service still stalls. The next call on the
    // same client gets its own answer, with the unset timestamp reading 0.
    service().script("GetBlocksByNumber", R"({"messages": [{"hex": "0801"}], "stall": true})");
    const auto blocks = client().block_service_client().value();
    {
        auto stream = blocks.get_blocks_by_number({1, 2}).value();
    }
    service().script("GetBlocksByNumber", R"({"messages": [{"hex": "0802"}]})");
    auto stream = blocks.get_blocks_by_number({1, 2}).value();
    EXPECT_EQ(drain(stream), (std::vector<chain_v1::BlockInfo>{{2, 0}}));
}

// The block number passes through unchanged, and the u32 seconds become UTC, its largest value
// falling in 2106.
TEST(BlockTime, BlockSecondsBecomeUtcRows) {
    struct Case {
        std::uint32_t seconds;
        std::string text;
    };
    for (const Case& c : {Case{0, "1970-01-01T00:00:00Z"}, Case{86399, "1970-01-01T23:59:59Z"},
                          Case{86400, "1970-01-02T00:00:00Z"}, Case{4294967295, "2106-02-07T06:28:15Z"}}) {
        const BlockInfo row = timestamp_to_datetime(7, c.seconds).value();
        EXPECT_EQ(row.number, 7u);
        EXPECT_EQ(record::format_rfc3339(row.timestamp), c.text);
    }
}

TEST(BlockTime, SignedSecondsBecomeDateTimesOrFailOnTheFirstOutOfRange) {
    // Returns the formatted times, or a single element holding the error message.
    const auto texts = [](std::vector<std::int64_t> seconds) {
        auto r = timestamps_to_datetimes(seconds);
        if (!r) return std::vector<std::string>{r.error().message()};
        std::vector<std::string> out;
        for (const auto& t : *r) out.push_back(record::format_rfc3339(t));
        return out;
    };
    EXPECT_EQ(texts({-1}), (std::vector<std::string>{"1969-12-31T23:59:59Z"}));
    EXPECT_EQ(texts({-86400, 86400}), (std::vector<std::string>{"1969-12-31T00:00:00Z", "1970-01-02T00:00:00Z"}));
    EXPECT_EQ(texts({}), std::vector<std::string>{});
    // The one value out of range fails the whole list although 0 and 5 would convert.
    EXPECT_EQ(texts({0, 9223372036854775807, 5}),
              (std::vector<std::string>{"Cannot convert 9223372036854775807 to a datetime"}));
    // The smallest int64 is written as an expression because its literal cannot be spelled
    // directly.
    EXPECT_EQ(texts({-9223372036854775807 - 1}),
              (std::vector<std::string>{"Cannot convert -9223372036854775808 to a datetime"}));
    // The last second of the year 262142 and the first of -262143 are the ends of the range.
    EXPECT_EQ(texts({8210266876799}), (std::vector<std::string>{"+262142-12-31T23:59:59Z"}));
    EXPECT_EQ(texts({8210266876800}), (std::vector<std::string>{"Cannot convert 8210266876800 to a datetime"}));
    EXPECT_EQ(texts({-8334601228800}), (std::vector<std::string>{"-262143-01-01T00:00:00Z"}));
    EXPECT_EQ(texts({-8334601228801}), (std::vector<std::string>{"Cannot convert -8334601228801 to a datetime"}));
}

}  // namespace
}  // namespace ombrelix::data
