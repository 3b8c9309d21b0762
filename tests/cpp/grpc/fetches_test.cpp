// The input steps over the data service: the client source, the liquidity positions of a pool and the
// recorded calls of a pool.
#include <gtest/gtest.h>

#include "data/row_bytes.hpp"
#include "grpc/fake_data_service.hpp"
#include "ombrelix/data/abi/pool_call_decoder.hpp"
#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/io/stream_map_to_vec.hpp"
#include "ombrelix/data/io/trace_to_pool_call_row.hpp"
#include "ombrelix/data/io/uniswap_v3_pool_calls.hpp"
#include "ombrelix/data/io/uniswap_v3_pool_liquidity_positions.hpp"

namespace ombrelix::data {
namespace {

using test::json_text;
using test::repeat;

// Twenty bytes of 0x11. This address appears as repeat("11", 20) in the request fields the service
// logs.
core::EthAddr pool_address() {
    core::EthAddr a;
    a.bytes.fill(0x11);
    return a;
}

std::string word(std::int64_t v) { return test::abi_word_hex(v); }

// A selector followed by three ABI words. The decoder reads them as Burn with tickLower -10,
// tickUpper 20 and amount 1000, as the row data checked later shows.
const std::string kBurn = "a34123a7" + word(-10) + word(20) + word(1000);

class FetchTest : public test::DataServiceTest {
protected:
    // Sends the key "key". The third field is false here, while positions_answer passes true.
    EndpointDescriptor endpoint() { return {service().url(), "key", false}; }
};

// Two calls to shared_grpc_client return the same pointer, so the client is built once.
TEST_F(FetchTest, TheClientSourceBuildsItsClientOnceAndKeepsNoFailure) {
    const ClientSource source = connect(endpoint());
    const GrpcDataClient* first = source.shared_grpc_client().value();
    EXPECT_EQ(source.shared_grpc_client().value(), first);

    const ClientSource bad = connect({"", std::nullopt, false});
    // Each of the two attempts with an empty URL returns the transport error, wrapped in an Error
    // whose DataIoError source is the Transport alternative.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Error e = bad.shared_grpc_client().error();
        EXPECT_EQ(e.message(), "gRPC transport error: transport error");
        ASSERT_NE(e.source<DataIoError>(), nullptr);
        EXPECT_TRUE(e.source<DataIoError>()->is<DataIoError::Transport>());
    }
    // A host that does not exist builds: nothing is opened yet.
    EXPECT_TRUE(connect({"http://no-such-host.invalid:1", std::nullopt, false}).shared_grpc_client().ok());
    EXPECT_TRUE(connect({"https://no-such-host.invalid", std::nullopt, false}).shared_grpc_client().ok());
}

TEST(StreamMapToVec, KeepsRowsInOrderOrTheFirstError) {
    // Each item is fed to stream_map_to_vec through a counter, and at() throws past the end. So
    // the passing cases prove that collecting stops at the empty optional, or at the first error
    // before 4 is pulled.
    const auto run = [](std::vector<Result<std::optional<int>, Error>> items) {
        std::size_t next = 0;
        return stream_map_to_vec<int>([&] { return items.at(next++); });
    };
    EXPECT_EQ(run({1, 2, 3, std::optional<int>()}).value(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(run({1, 2, err(Error("broken")), 4}).error().message(), "broken");
    EXPECT_EQ(run({std::optional<int>()}).value(), std::vector<int>{});
}

TEST_F(FetchTest, PositionsBecomeRowsInTheirOrder) {
    // Four positions: one full position; one with sixteen 0xff bytes of liquidity and a 19-byte
    // owner; one with ticks only; and one with liquidity only.
    service().script("GetPoolPositions", R"({"messages": [{"fields": {"positions": [
        {"tick_lower": -10, "tick_upper": 20, "liquidity": "03e8", "owner": ")" +
                                             repeat("22", 20) + R"(", "token_id": 5,
         "num_events": 3},
        {"liquidity": ")" + repeat("ff", 16) +
                                             R"(", "owner": ")" + repeat("33", 19) + R"("},
        {"tick_lower": 7, "tick_upper": 7, "liquidity": "0100"},
        {"liquidity": "01"}]}}]})");
    const ClientSource source = connect(endpoint());
    const auto rows = uniswap_v3_pool_liquidity_positions(source, pool_address(), 0).value();
    ASSERT_EQ(rows.size(), 4u);
    // A missing token_id stays nullopt, so it is never read as 0.
    EXPECT_EQ(rows[0].token_id, std::optional<std::uint64_t>(5));
    EXPECT_EQ(rows[0].owner.lower_hex(), "0x" + repeat("22", 20));
    EXPECT_EQ(rows[0].tick_lower, -10);
    EXPECT_EQ(rows[0].tick_upper, 20);
    // Liquidity is big-endian hex: "03e8" is 1000, "0100" is 256, and sixteen 0xff bytes are the
    // largest unsigned 128-bit value.
    EXPECT_EQ(rows[0].lp_amount, 1000u);
    EXPECT_EQ(rows[1].token_id, std::nullopt);
    // The 19-byte owner is padded on the left with a zero byte.
    EXPECT_EQ(rows[1].owner.lower_hex(), "0x00" + repeat("33", 19));
    EXPECT_EQ(rows[1].lp_amount, ~static_cast<unsigned __int128>(0));
    EXPECT_EQ(rows[2].lp_amount, 256u);
    // A missing owner becomes the zero address.
    EXPECT_EQ(rows[2].owner, core::EthAddr{});
    EXPECT_EQ(rows[3].lp_amount, 1u);
    // Block 0 is sent: the field has presence.
    EXPECT_EQ(json_text(service().requests().at(0).find("fields")),
              R"({"pool_address":")" + repeat("11", 20) + R"(","block_number":0})");

    // An answer with no positions field gives no rows, not an error.
    service().script("GetPoolPositions", R"({"messages": [{"fields": {}}]})");
    EXPECT_TRUE(uniswap_v3_pool_liquidity_positions(source, pool_address(), 1).value().empty());
}

TEST_F(FetchTest, PositionsFailWholeOnTheFirstBadPositionOrCall) {
    const ClientSource source = connect(endpoint());
    // Scripts one answer, requests the positions at block 9, and returns "ok" or the error
    // message.
    const auto failure = [&](const std::string& answer) {
        service().script("GetPoolPositions", answer);
        auto r = uniswap_v3_pool_liquidity_positions(source, pool_address(), 9);
        return r ? "ok" : r.error().message();
    };
    // The 21-byte owner of the second position fails the whole result, even though valid positions
    // sit on both sides of it.
    EXPECT_EQ(
        failure(R"({"messages": [{"fields": {"positions": [{}, {"owner": ")" + repeat("00", 21) + R"("}, {}]}}]})"),
        "input string has an invalid number of bytes");
    // Seventeen bytes exceed the 128 bits of lp_amount.
    EXPECT_EQ(failure(R"({"messages": [{"fields": {"positions": [{"liquidity": ")" + repeat("00", 17) + R"("}]}}]})"),
              "Value too large for Uint");
    EXPECT_EQ(
        failure(R"({"messages": [{"fields": {}, "size": 4194305}]})"),
        "gRPC error: gRPC status error: status: 'Operation was attempted past the valid range', self: \"Error, decoded "
        "message length too large: found 4194305 bytes, the limit is: 4194304 bytes\"");
    // The status code scripted by the scenario appears here as its text, "Some requested entity
    // was not found".
    EXPECT_EQ(failure(R"({"status": {"code": 5, "message": "no pool"}})"),
              "gRPC error: gRPC status error: status: 'Some requested entity was not found', self: \"no pool\"");
    // An answer with no message is an error for this single-answer call.
    EXPECT_EQ(failure(R"({"messages": []})"),
              "gRPC error: gRPC status error: status: 'Internal error', self: \"Missing response message.\"");

    // Port 1 is closed, so the failure happens on connecting and carries the "gRPC error: "
    // prefix.
    const ClientSource closed = connect({"http://127.0.0.1:1", std::nullopt, false});
    EXPECT_EQ(uniswap_v3_pool_liquidity_positions(closed, pool_address(), 9).error().message(),
              "gRPC error: gRPC transport error: transport error");
    // With an empty URL the build fails, and its text has no "gRPC error: " prefix.
    EXPECT_EQ(
        uniswap_v3_pool_liquidity_positions(connect({"", std::nullopt, false}), pool_address(), 9).error().message(),
        "gRPC transport error: transport error");
}

// Wraps n as the block-number alternative.
core::BlockNumberOrTimestamp block(std::uint64_t n) { return core::BlockNumber{n}; }

TEST_F(FetchTest, PoolCallsKeepTheSucceededCallsInStreamOrder) {
    const std::string from19 = repeat("44", 19);
    // The five traces are: a burn at block 100; a trace with an error field, even though it is
    // empty; a trace at block 0 without an error; a burn from a 19-byte address; and a copy of the
    // first burn. Only the three burns become rows. The block-0 trace is dropped like a failed
    // one, consistent with trace_to_pool_call_row marking failure by block number 0.
    service().script("GetTraces", R"({"messages": [
        {"fields": {"block_number": 100, "tx_index": 3, "address_from": ")" +
                                      repeat("55", 20) + R"(", "input": ")" + kBurn + R"("}},
        {"fields": {"block_number": 101, "error": "", "input": "deadbeef"}},
        {"fields": {"block_number": 0, "input": "deadbeef"}},
        {"fields": {"block_number": 102, "tx_index": 1, "address_from": ")" +
                                      from19 + R"(", "input": ")" + kBurn + R"("}},
        {"fields": {"block_number": 100, "tx_index": 3, "address_from": ")" +
                                      repeat("55", 20) + R"(", "input": ")" + kBurn + R"("}}
    ]})");
    const ClientSource source = connect(endpoint());
    const auto rows =
        uniswap_v3_pool_calls(source, pool_address(), block(0), block(4294967295), std::nullopt, std::nullopt).value();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].block_number, 100u);
    EXPECT_EQ(rows[0].trace_index, 3u);
    EXPECT_EQ(rows[0].call_name, "Burn");
    // Rows built from traces carry the default timestamp.
    EXPECT_EQ(rows[0].timestamp, record::UtcDateTime{});
    EXPECT_EQ(rows[0].from.lower_hex(), "0x" + repeat("55", 20));
    EXPECT_EQ(record::to_json(rows[0].data).value(), R"({"tickLower":"-10","tickUpper":"20","amount":"1000"})");
    EXPECT_EQ(rows[1].from.lower_hex(), "0x00" + from19);
    // The duplicate trace is kept as its own row and not merged.
    EXPECT_EQ(rows[2], rows[0]);
    // Begin 0 is not written; the selectors of burn, collect, mint and swap, in that order.
    EXPECT_EQ(json_text(service().requests().at(0).find("fields")),
              R"({"address":")" + repeat("11", 20) +
                  R"(","end_block":4294967295,"selectors":["a34123a7","4f1eb3d8","3c8a7d8d","128acb08"]})");

    // An answer with neither messages nor a status gives an empty list. By contrast, the
    // single-answer position call reports a missing message.
    service().script("GetTraces", R"({})");
    EXPECT_TRUE(
        uniswap_v3_pool_calls(source, pool_address(), block(1), block(2), std::nullopt, std::nullopt).value().empty());
}

TEST_F(FetchTest, PoolCallsRefuseWhatTheyCannotAskForBeforeSendingAnything) {
    const ClientSource source = connect(endpoint());
    const record::UtcDateTime t{1'700'000'000, 0};
    struct Case {
        core::BlockNumberOrTimestamp begin;
        std::optional<core::BlockNumberOrTimestamp> end;
        std::optional<std::uint32_t> limit, offset;
        std::string text;
    };
    // Limit is checked before offset. A begin given as a timestamp is refused, and so is an end
    // that is missing or a timestamp. 4294967296 is 2^32: when both bounds exceed 32 bits, the
    // begin is reported first.
    const Case cases[] = {
        {block(1), block(2), 5, 6, "Limit must not be provided"},
        {block(1), block(2), std::nullopt, 6, "Offset must not be provided"},
        {t, std::nullopt, std::nullopt, std::nullopt, "Begin block number must be provided"},
        {block(1), std::nullopt, std::nullopt, std::nullopt, "End block number must be provided"},
        {block(1), t, std::nullopt, std::nullopt, "End block number must be provided"},
        {block(4294967296), block(4294967297), std::nullopt, std::nullopt,
         "Invalid argument: block number 4294967296 does not fit 32 bits"},
        {block(1), block(4294967297), std::nullopt, std::nullopt,
         "Invalid argument: block number 4294967297 does not fit 32 bits"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uniswap_v3_pool_calls(source, pool_address(), c.begin, c.end, c.limit, c.offset).error().message(),
                  c.text);
    // Checked before the client is built.
    EXPECT_EQ(uniswap_v3_pool_calls(connect({"", std::nullopt, false}), pool_address(), block(1), std::nullopt,
                                    std::nullopt, std::nullopt)
                  .error()
                  .message(),
              "End block number must be provided");
    // No refused case sent a request.
    EXPECT_TRUE(service().requests().empty());
}

TEST_F(FetchTest, PoolCallsFailWholeOnTheFirstBadTraceOrStatus) {
    const ClientSource source = connect(endpoint());
    const auto failure = [&](const std::string& answer) {
        service().script("GetTraces", answer);
        auto r = uniswap_v3_pool_calls(source, pool_address(), block(1), block(2), std::nullopt, std::nullopt);
        return r ? "ok" : r.error().message();
    };
    // A burn trace at block 5 that decodes. It is placed ahead of each bad trace to show the whole
    // result still fails.
    const std::string good = R"({"fields": {"block_number": 5, "input": ")" + kBurn + R"("}})";
    // After one good row, a trace the decoder names flash fails the whole call.
    EXPECT_EQ(failure(R"({"messages": [)" + good + R"(, {"fields": {"block_number": 5, "input": "490e6cbc"}}]})"),
              "Function flash not supported");
    EXPECT_EQ(failure(R"({"messages": [)" + good + R"(, {"fields": {"block_number": 5, "address_from": ")" +
                      repeat("00", 21) + R"(", "input": ")" + kBurn + R"("}}]})"),
              "input string has an invalid number of bytes");
    // A failed call's trace is dropped before its caller or call data are looked at.
    EXPECT_EQ(failure(R"({"messages": [{"fields": {"block_number": 5, "error": "reverted", "input": "00"}}]})"), "ok");
    // A status that follows a good message fails the call. Its text has no "gRPC status error: "
    // prefix, unlike the status sent without messages below.
    EXPECT_EQ(failure(R"({"messages": [)" + good + R"(], "status": {"code": 14, "message": "gone"}})"),
              "status: 'The service is currently unavailable', self: \"gone\"");
    EXPECT_EQ(failure(R"({"status": {"code": 14, "message": "gone"}})"),
              "gRPC status error: status: 'The service is currently unavailable', self: \"gone\"");
    // A raw message body that the decoder rejects is reported as an Internal status.
    EXPECT_EQ(failure(R"({"messages": [{"hex": "5001"}]})"),
              "gRPC status error: status: 'Internal error', self: \"failed to decode Protobuf message: TraceRow.input: "
              "invalid wire type: Varint (expected LengthDelimited)\"");
    // In this call the closed port's error has no "gRPC error: " prefix, unlike the positions
    // call.
    EXPECT_EQ(uniswap_v3_pool_calls(connect({"http://127.0.0.1:1", std::nullopt, false}), pool_address(), block(1),
                                    block(2), std::nullopt, std::nullopt)
                  .error()
                  .message(),
              "gRPC transport error: transport error");
}

TEST(TraceToPoolCallRow, TakesWhatTheRowNeeds) {
    index_v1::TraceRow trace;
    trace.block_number = 12;
    trace.tx_index = 4;
    trace.address_from = {0xab};
    trace.input = {1, 2};
    trace.error = "";
    // Passes a copy, so that trace can be changed and reused for the next cases.
    const PoolCallRecord failed = trace_to_pool_call_row(index_v1::TraceRow(trace)).value();
    // Any error present, even an empty one, sets block_number to 0 while the other fields are
    // kept. A one-byte address_from lands in the last of the twenty bytes.
    EXPECT_EQ(failed.block_number, 0u);  // an error present, even empty
    EXPECT_EQ(failed.trace_index, 4u);
    EXPECT_EQ(failed.call_data, (proto::Bytes{1, 2}));
    EXPECT_EQ(failed.from.bytes[19], 0xab);
    trace.error.reset();
    EXPECT_EQ(trace_to_pool_call_row(index_v1::TraceRow(trace)).value().block_number, 12u);
    // A 21-byte address fails with an AddressParseError of kind InvalidLength.
    trace.address_from.assign(21, 0);
    const Error e = trace_to_pool_call_row(std::move(trace)).error();
    ASSERT_NE(e.source<AddressParseError>(), nullptr);
    EXPECT_EQ(e.source<AddressParseError>()->kind, AddressParseError::Kind::InvalidLength);
    // The formatted name is lowercase, while pool_call_name gives the capitalized name used in the
    // rows' call_name.
    EXPECT_EQ(format_pool_call_name(PoolCallKind::Collect), "collect");
    EXPECT_EQ(pool_call_name(PoolCallKind::Collect), "Collect");
}

}  // namespace
}  // namespace ombrelix::data
