// What the client sends and how it takes answers that grpcio will not give, against the raw HTTP/2 peer:
// compression headers and flags, encodings not accepted, broken answers.
#include <gtest/gtest.h>

#include "grpc/fake_data_service.hpp"
#include "ombrelix/data/grpc/grpc_data_client.hpp"

namespace ombrelix::data {
namespace {

using test::json_text;

class WireTest : public test::H2PeerTest {
protected:
    GrpcDataClient client(bool gzip) { return GrpcDataClient::create(peer().url(), "key", gzip).value(); }

    // The value of a request header of the only request received.
    std::string header(const std::string& name) {
        const auto requests = peer().requests();
        EXPECT_EQ(requests.size(), 1u);
        if (requests.empty()) return "no request";
        for (const auto& pair : requests[0].find("headers")->items())
            if (pair.items()[0].text() == name) return pair.items()[1].text();
        return "absent";
    }
    std::string last_status(bool gzip) {
        auto r = client(gzip).block_service_client()->get_last_block_before_timestamp({1});
        if (r) return "ok";
        return std::to_string(static_cast<int>(r.error().code)) + " " + r.error().message;
    }
};

TEST_F(WireTest, CompressionOnSendsGzipAndAcceptsIt) {
    // A large compressible request: a thousand equal selectors.
    index_v1::GetTracesRequest request;
    request.selectors.assign(1000, proto::Bytes{1, 2, 3, 4});
    const auto traces = client(true).trace_service_client().value();
    EXPECT_TRUE(traces.get_traces(request).ok());
    EXPECT_EQ(header("grpc-encoding"), "gzip");
    EXPECT_EQ(header("grpc-accept-encoding"), "identity, gzip");
    EXPECT_EQ(header("x-api-key"), "key");
    const auto message = peer().requests()[0].find("messages")->items().at(0);
    EXPECT_EQ(message.find("compressed")->as_u64(), 1u);
    EXPECT_EQ(message.find("hex")->text().size(), 2 * 6000u);
    // A message gzip would not shrink leaves uncompressed (flag 0), which the service reads as well.
    peer().reset();
    EXPECT_EQ(last_status(true), "13 Missing response message.");
    EXPECT_EQ(json_text(peer().requests()[0].find("messages")), R"([{"compressed":0,"length":2,"hex":"0801"}])");
}

TEST_F(WireTest, CompressionOffSendsPlainMessagesAndAcceptsIdentityOnly) {
    index_v1::GetTracesRequest request;
    request.selectors.assign(1000, proto::Bytes{1, 2, 3, 4});
    EXPECT_TRUE(client(false).trace_service_client()->get_traces(request).ok());
    EXPECT_EQ(header("grpc-encoding"), "absent");
    EXPECT_EQ(header("grpc-accept-encoding"), "identity");
    EXPECT_EQ(peer().requests()[0].find("messages")->items().at(0).find("compressed")->as_u64(), 0u);
}

TEST_F(WireTest, AnswersInAnEncodingNotAcceptedFailWithUnimplemented) {
    peer().script("GetLastBlockBeforeTimestamp",
                  R"({"headers": [["grpc-encoding", "gzip"]], "frames": [{"message": "0a020801", "gzip": true}]})");
    EXPECT_EQ(last_status(false).substr(0, 3), "12 ");
    EXPECT_EQ(last_status(true), "ok");
    peer().script(
        "GetLastBlockBeforeTimestamp",
        R"({"headers": [["grpc-encoding", "deflate"]], "frames": [{"message": "0a020801", "deflate": true}]})");
    EXPECT_EQ(last_status(true).substr(0, 3), "12 ");
}

TEST_F(WireTest, BrokenAnswers) {
    struct Case {
        std::string answer;
        std::string status;
    };
    const Case cases[] = {
        {R"({"frames": [{"message": "0a00"}, {"message": "0a00"}]})", "13 Expected one response message, got more"},
        {R"({"frames": []})", "13 Missing response message."},
        // Known limits of the transport: a message cut short before OK trailers is dropped silently; a
        // connection closed inside a message and an answer without trailers are the transport's statuses.
        {R"({"frames": [{"raw": "0000000005 0a"}]})", "13 Missing response message."},
        {R"({"frames": [{"raw": "0000000005 0a"}], "end": "close"})", "14 Socket closed"},
        {R"({"frames": [{"message": "0a00"}], "trailers": null})", "2 Stream removed"},
        {R"({"http_status": 500, "frames": [], "trailers": null})", "2 Received http2 header with status: 500"},
        {R"({"frames": [], "trailers": [["grpc-status", "7"], ["grpc-message", "no%20way"]]})", "7 no way"},
    };
    for (const Case& c : cases) {
        std::string answer = c.answer;
        peer().script("GetLastBlockBeforeTimestamp", answer);
        EXPECT_EQ(last_status(false), c.status) << c.answer;
    }
}

}  // namespace
}  // namespace ombrelix::data
