/*
 * Checks how a TxRequest is read from and written to JSON and MessagePack, and how
 * event_action_request builds one. The helpers build request texts with the fields in declaration
 * order. They also turn a failed read into its message, so error cases compare as plain strings.
 * Round trips are compared by debug_text, and the JSON text must come out the same when it is
 * written twice.
 */
#include <cmath>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/event_action_request.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/simulator/tx_request_form.hpp"

namespace ombrelix::simulator {
namespace {

constexpr std::string_view kSender = "0x1b1b569bc799682257848a97973a27ab021a4ca1";

// Fields go out as protocol, source, sender, order, payload. Order and payload are pasted in raw,
// so passing "null" for order gives a JSON null rather than a string.
std::string request(std::string_view payload, std::string_view order = "1.5") {
    return R"({"protocol":"pool","source":"alice","sender":")" + std::string(kSender) + R"(","order":)" +
           std::string(order) + R"(,"payload":)" + std::string(payload) + "}";
}

// Returns "no error" on success, so one string comparison covers both failing and succeeding
// inputs.
std::string read_error(std::string_view json) {
    auto read = record::from_json<TxRequest>(json);
    return read.ok() ? "no error" : read.error().message;
}

TEST(TxRequestRecord, WrittenAndReadBackForEachEngineTag) {
    // Each text tags the payload with a different engine variant; the second carries a signed
    // amount as a string.
    const std::string payloads[] = {
        R"({"GenericPayload":{"name":"swap","args":{"b":1,"a":[true,null]}}})",
        R"({"RawUniswapV3Action":{"name":"raw_swap","args":{"zero_for_one":true,"amount_specified":"-2500000"}}})",
        R"({"PyUniswapV3Action":{"name":"swap","args":{"amount0_in":"1"}}})",
    };
    for (const std::string& payload : payloads) {
        const TxRequest read = record::from_json<TxRequest>(request(payload)).value();
        const std::string written = record::to_json(read).value();
        // Reading the written text again and writing it once more checks that writing is stable,
        // not only that one read matches.
        const TxRequest again = record::from_json<TxRequest>(written).value();
        EXPECT_EQ(again.debug_text(), read.debug_text()) << payload;
        EXPECT_EQ(record::to_json(again).value(), written);
        const TxRequest from_msgpack = record::from_msgpack<TxRequest>(record::to_msgpack(read)).value();
        EXPECT_EQ(from_msgpack.debug_text(), read.debug_text()) << payload;
    }
}

TEST(TxRequestRecord, MapInAnyOrderWithOtherKeys) {
    const std::string payload = R"({"GenericPayload":{"name":"swap","args":{}}})";
    // Keys come in reverse order, plus an extra "comment" key holding nested values, which the
    // reader skips.
    const std::string reordered = R"({"payload":)" + payload + R"(,"comment":[1,{"x":2}],"order":1.5,"sender":")" +
                                  std::string(kSender) + R"(","source":"alice","protocol":"pool"})";
    EXPECT_EQ(record::from_json<TxRequest>(reordered).value().debug_text(),
              record::from_json<TxRequest>(request(payload)).value().debug_text());
    // A not-a-number order is saved as null and read back.
    EXPECT_TRUE(std::isnan(record::from_json<TxRequest>(request(payload, "null")).value().order));
}

TEST(TxRequestRecord, ReaderErrors) {
    const std::string payload = R"({"GenericPayload":{"name":"swap","args":{}}})";
    const std::string sender = R"("sender":")" + std::string(kSender) + R"(")";
    struct Case {
        std::string json;
        std::string message;
    };
    const Case cases[] = {
        {R"({"order":1,"order":2})", "duplicate field `order`"},
        {"{}", "missing field `protocol`"},
        {R"({"protocol":"pool","source":"a","order":1})", "missing field `sender`"},
        {R"({"protocol":"pool","source":"a",)" + sender + R"(,"order":1})", "missing field `payload`"},
        {R"(["pool","alice",")" + std::string(kSender) + R"(",1.5])",
         "invalid length 4, expected struct TxRequest with 5 elements"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_error(c.json), c.message) << c.json;
    // Only a substring is matched, since the message goes on after the variant name.
    EXPECT_NE(read_error(request(R"({"Nope":1})")).find("unknown variant `Nope`"), std::string::npos);
    EXPECT_EQ(read_error(R"(["pool","alice",")" + std::string(kSender) + R"(",1.5,)" + payload + "]"), "no error");
}

TEST(EventActionRequest, SourceOrderAndProtocol) {
    const auto call = record::from_json<record::Value>(R"({"name":"swap","args":{"amount":5}})").value();
    const auto protocol = core::IdentifierOrAddr::create("pool").value();
    const auto sender = core::EthAddr::parse(kSender).value();
    // source joins the two names and the identifier with dots, order starts at 0.0, and the
    // payload is the call value read as a GenericPayload.
    const TxRequest made =
        event_action_request("a", "b", protocol, call, core::Identifier::create("c").value(), sender).value();
    EXPECT_EQ(made.source.view(), "a.b.c");
    EXPECT_EQ(made.order, 0.0);
    EXPECT_EQ(made.protocol, protocol);
    EXPECT_EQ(made.sender, sender);
    EXPECT_EQ(made.payload->debug_text(),
              record::from_value<GenericPayload>(call, record::ValueFlavor::json_value()).value().debug_text());

    const auto no_name = record::from_json<record::Value>(R"({"args":{}})").value();
    const auto failed =
        event_action_request("a", "b", protocol, no_name, core::Identifier::create("c").value(), sender);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "Generic request payload could not be parsed");
    // The outer message stays fixed, while full_chain appends the underlying reader error after a
    // colon, here the missing name field.
    EXPECT_EQ(failed.error().full_chain(), "Generic request payload could not be parsed: missing field `name`");
}

}  // namespace
}  // namespace ombrelix::simulator
