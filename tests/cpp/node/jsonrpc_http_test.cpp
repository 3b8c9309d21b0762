/*
 * Drives the JSON-RPC HTTP transport of NodeClient against the loopback fake node, where the
 * scenario in the URL path picks how the node answers. The tests cover the request sent, the text
 * of each failure, the scrubbing of a key the node echoes, the answer size limit, refused URL
 * schemes, timeouts and rate-limit retries. client() builds an uncached client so every call
 * reaches the node. failure() turns one eth_blockNumber call into its answer or error text and
 * checks that the key shows nowhere. hits() counts what one scenario received.
 */
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "node/node_fixture.hpp"
#include "ombrelix/data/node/canonical_json.hpp"
#include "ombrelix/data/node/node_client.hpp"
#include "ombrelix/data/node/node_url.hpp"

namespace ombrelix::data::node::test {
namespace {

class JsonRpcHttpTest : public NodeTest {
protected:
    // Logging, but no cache: every request goes to the node.
    std::shared_ptr<const CacheStore> uncached() {
        // No cache directory, so nothing is stored or read back, while calls are still logged to
        // calls.log for the tests that read log lines.
        return std::make_shared<const FileCacheStore>("t", std::nullopt, path("calls.log"), CacheAction::Cache);
    }
    // A client of the loopback node's `scenario`, with the test key and no cache.
    SharedNodeClient client(const std::string& scenario, HttpSettings http = {}) {
        // node_url places the key in the URL, where the first test finds it in the query; the same
        // key is also handed to the client.
        const std::string url = node_url({fake_node().url(scenario), std::string(kTestKey), false});
        return std::make_shared<NodeClient>(url, std::string(kTestKey), uncached(), http);
    }
    // A successful call comes back wrapped in parentheses so it cannot be mistaken for a failure
    // text. Every text on the way is checked for the key: the client's debug text, the error
    // message and the error's debug text.
    std::string failure(const std::string& scenario, HttpSettings http = {}) {
        auto node = client(scenario, http);
        expect_no_key(node->debug_text());
        auto answer = node->rpc().request("eth_blockNumber", std::nullopt);
        if (answer.ok()) return "(answered " + *answer + ")";
        expect_no_key(answer.error().message());
        expect_no_key(answer.error().debug_text());
        return answer.error().message();
    }
    // Counts by exact path, so scenarios such as ratelimit/3 and ratelimit/100 are counted apart.
    int hits(const std::string& scenario) { return static_cast<int>(fake_node().requests_to("/" + scenario).size()); }
};

// A port on which nothing listens.
int closed_port() {
    // The zeroed address has port 0, so bind lets the system pick a free loopback port.
    // getsockname reads that port back, and closing the socket leaves the port with no listener.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST_F(JsonRpcHttpTest, SendsTheRequestWithTheKeyInTheQuery) {
    const std::string scenario = unique("ok");
    EXPECT_EQ(failure(scenario), "(answered \"0x1036640\")");
    const auto requests = fake_node().requests_to("/" + scenario);
    ASSERT_EQ(requests.size(), 1u);
    // The key's "/" and "+" arrive percent-encoded as %2F and %2B. The client's first request
    // carries id 0.
    EXPECT_EQ(requests[0].find("query")->text(), "api-key=k3y-ombrelix%2F7f3a%2BSECRET");
    EXPECT_EQ(requests[0].find("headers")->find("Content-Type")->text(), "application/json");
    EXPECT_EQ(compact_json(*requests[0].find("body")), R"({"jsonrpc":"2.0","id":0,"method":"eth_blockNumber"})");
}

TEST_F(JsonRpcHttpTest, EachFailureHasItsText) {
    // Both 500 texts are "HTTP error 500: " (16 characters) followed by the body cut to 200 bytes,
    // so a long body gives 216 characters.
    EXPECT_EQ(failure(unique("status/500")).substr(0, 29), "HTTP error 500: node says no ");
    EXPECT_EQ(failure(unique("status/500")).size(), 16u + 200u);  // at most 200 bytes of the body
    EXPECT_EQ(failure(unique("status/401")).substr(0, 16), "HTTP error 401: ");
    EXPECT_EQ(failure(unique("notjson")), "deserialization error: expected value at line 1 column 1");
    EXPECT_EQ(failure(unique("noresult")), "deserialization error: missing field `result`");
    EXPECT_EQ(failure(unique("reverted")), R"(error code 3: execution reverted, data: "0x08c379a0")");
    EXPECT_EQ(failure(unique("blocknotfound")), "error code -32001: block not found");
    EXPECT_EQ(failure(unique("batch")), "Batch requests are not supported yet");
    EXPECT_EQ(failure(unique("cut")), "Transferred a partial file");
    EXPECT_EQ(failure(unique("ok")).substr(0, 9), "(answered");

    // A refused connection carries an RpcError source whose transport kind is Connection, so the
    // case can be told apart without reading the message.
    const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";
    auto node = std::make_shared<NodeClient>(node_url({closed, std::string(kTestKey), false}), std::string(kTestKey),
                                             uncached());
    const auto refused = node->rpc().request("eth_blockNumber", std::nullopt);
    EXPECT_EQ(refused.error().message(), "Couldn't connect to server");
    const auto* source = refused.error().source<RpcError>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->transport_kind, TransportError::Kind::Connection);
}

TEST_F(JsonRpcHttpTest, AKeyTheNodeEchoesIsScrubbed) {
    // The message holds the request's path and query, the data the decoded key with its "/" escaped.
    const std::string text = failure(unique("echo"));
    // The echoed key becomes <redacted> both in the message and in the error data, and the call's
    // single log line shows the same scrubbed text.
    EXPECT_EQ(text, R"(error code -32602: cannot serve <redacted>, data: {"query":{"api-key":["<redacted>"]}})");
    const auto lines = log_lines();  // each checked for the key
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("-> Failure(error code -32602: cannot serve <redacted>, data: "), std::string::npos)
        << lines[0];
}

// Hosted nodes carry their key in the URL's path, userinfo or query. A node that echoes the request (its line,
// headers and body) in an HTTP 401 body or in a JSON-RPC error shows no form of it: not the path and query, not
// a long segment or value, as written or decoded, with its escapes' hex digits in another case ("%2F" echoed
// as "%2f", "%BA" as "%bA"), not the userinfo nor its Basic credentials.
TEST_F(JsonRpcHttpTest, NoKeyInTheUrlShowsWhateverTheNodeEchoes) {
    // Each case runs once per echo form. with_form replaces the first "{form}" (6 characters) and
    // leaves a text without one unchanged, as the base64 secret is. The debug text always stops at
    // the host followed by "/<redacted>", whatever the path, userinfo or query hold. The "rpc"
    // form fails as JSON-RPC error -32000, the other two as HTTP 401.
    const std::string host = "127.0.0.1:" + std::to_string(fake_node().port());
    struct Case {
        std::string url;                   // "{form}" stands for the echo's form
        std::vector<std::string> secrets;  // besides any text holding "SECRET" (the fixture checks those)
    };
    const Case cases[] = {
        {"http://" + host + "/mirror/{form}/v3/0123456789SECRETabcdef", {"/mirror/{form}/v3/"}},
        {"http://alice:p%40ssSECRET0123456789@" + host + "/mirror/{form}",
         {"YWxgL3M2uDMrv9TLI7UUUYNgLyA8EMG4WOl="}},  // base64 of "alice:p@ssSECRET0123456789"
        {"http://" + host +
             "/mirror/{form}?apikey=SECRET0123456789%2Fab&key=0123456789%2BSECRET&n=%C3%BASECRET0123456789",
         {"/mirror/{form}?"}},
    };
    for (const Case& c : cases) {
        for (const std::string form : {"401", "rpc", "recased"}) {
            const auto with_form = [&](std::string text) {
                const std::size_t at = text.find("{form}");
                return at == std::string::npos ? text : text.replace(at, 6, form);
            };
            const std::string url = with_form(c.url);
            NodeClient node(node_url({url, std::string(kTestKey), false}), std::string(kTestKey), uncached());
            EXPECT_EQ(node.debug_text(), "NodeClient { url: \"http://" + host + "/<redacted>\" }");
            const std::string text = node.rpc().request("eth_blockNumber", std::nullopt).error().message();
            EXPECT_TRUE(text.starts_with(form == "rpc" ? "error code -32000: POST <redacted> HTTP/1.1"
                                                       : "HTTP error 401: POST <redacted> HTTP/1.1"))
                << text;
            expect_no_key(text);
            const auto lines = log_lines();  // each checked for the key
            for (const std::string& secret : c.secrets) {
                EXPECT_EQ(text.find(with_form(secret)), std::string::npos) << text;
                for (const std::string& line : lines)
                    EXPECT_EQ(line.find(with_form(secret)), std::string::npos) << line;
            }
        }
    }
}

// The limit is 1 << 20 = 1048576 bytes. An answer of exactly that size passes, and one of 1048600
// bytes fails with kind TooLarge. This holds both when sent plain and when gzip inflates to that
// size, so the limit counts decoded bytes. The environment variable sets the same limit.
TEST_F(JsonRpcHttpTest, AnAnswerBeyondTheSizeLimitEndsTheTransfer) {
    HttpSettings limited;
    limited.max_body_bytes = 1 << 20;
    for (const std::string scenario : {"big", "bigzip"}) {  // as sent, or inflated from 1 KiB of gzip
        EXPECT_EQ(failure(unique(scenario + "/1048576"), limited).substr(0, 9), "(answered") << scenario;
        auto node = client(unique(scenario + "/1048600"), limited);
        const Error refused = node->rpc().request("eth_blockNumber", std::nullopt).error();
        EXPECT_EQ(refused.message(), "the node's answer exceeds 1048576 bytes (OMBRELIX_RPC_MAX_BODY_BYTES)");
        EXPECT_EQ(refused.source<RpcError>()->transport_kind, TransportError::Kind::TooLarge);
    }
    env_.set("OMBRELIX_RPC_MAX_BODY_BYTES", "1048576");
    EXPECT_EQ(HttpSettings::from_env().max_body_bytes, 1u << 20);
    env_.unset("OMBRELIX_RPC_MAX_BODY_BYTES");
}

TEST_F(JsonRpcHttpTest, AnAnswerThatIsNotHttpIsToldAsSuch) {
    const std::string scenario = unique("nothttp");
    // An answer that is not HTTP fails with its own text and is not retried: the node saw one
    // request.
    EXPECT_EQ(failure(scenario), "the node's answer is not HTTP");
    EXPECT_EQ(hits(scenario), 1);
}

// A loopback socket that listens and tells whether anybody connected.
class Listener {
public:
    // The socket is non-blocking, so connected() never waits: with no pending connection, accept
    // returns -1 at once. Port 0 lets the system choose, and getsockname reads the choice back.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int port() const { return port_; }
    // Accepts and closes one pending connection if there is one.
    bool connected() const {
        const int peer = ::accept(fd_, nullptr, nullptr);
        if (peer >= 0) ::close(peer);
        return peer >= 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// node_client_from_endpoint and the bare HttpTransport both refuse every scheme but http and
// https, with the same text. The scheme is reported in lower case, so "FTP" shows as "ftp". The
// short timeout bounds any wait, and the listener seeing no connection shows nothing tried to
// connect.
TEST_F(JsonRpcHttpTest, OnlyHttpAndHttpsAreSpoken) {
    const Listener listener;
    const std::string at = "127.0.0.1:" + std::to_string(listener.port()) + "/";
    HttpSettings quick;  // a transport that tried another protocol would wait for the listener's answer
    quick.attempt_timeout = std::chrono::milliseconds(2000);
    const std::pair<std::string, std::string> cases[] = {{"file:///etc/hostname", "file"},
                                                         {"ftp://" + at, "ftp"},
                                                         {"gopher://" + at, "gopher"},
                                                         {"FTP://" + at, "ftp"},
                                                         {"ldap://" + at, "ldap"}};
    for (const auto& [url, scheme] : cases) {
        const std::string refusal = "unsupported URL scheme \"" + scheme + "\": a node URL must use http or https";
        auto client = node_client_from_endpoint({url, std::string(kTestKey), false});
        ASSERT_FALSE(client.ok()) << url;
        EXPECT_EQ(client.error().message(), refusal);
        // The transport beneath speaks no other protocol either, whatever URL it is given.
        HttpTransport transport(node_url({url, std::string(kTestKey), false}), std::string(kTestKey), quick);
        auto answer = transport.call(RpcRequest::make(0, "eth_blockNumber", std::nullopt));
        ASSERT_FALSE(answer.ok()) << url;
        EXPECT_EQ(answer.error().text, refusal);
        EXPECT_EQ(answer.error().kind, TransportError::Kind::Refused);
    }
    EXPECT_FALSE(listener.connected());
}

TEST_F(JsonRpcHttpTest, ASlowNodeTimesOutWithoutARetry) {
    HttpSettings quick;
    quick.attempt_timeout = std::chrono::milliseconds(300);
    const std::string scenario = unique("delay/2000");
    // The 2000 ms delay exceeds the 300 ms attempt timeout, and the single hit shows a timeout is
    // not retried. An unparsable OMBRELIX_RPC_TIMEOUT_MS such as "soon" falls back to 60000 ms.
    EXPECT_EQ(failure(scenario, quick), "HTTP request timed out after 300 ms");
    EXPECT_EQ(hits(scenario), 1);
    env_.set("OMBRELIX_RPC_TIMEOUT_MS", "250");
    EXPECT_EQ(HttpSettings::from_env().attempt_timeout, std::chrono::milliseconds(250));
    env_.set("OMBRELIX_RPC_TIMEOUT_MS", "soon");
    EXPECT_EQ(HttpSettings::from_env().attempt_timeout, std::chrono::milliseconds(60'000));
    env_.unset("OMBRELIX_RPC_TIMEOUT_MS");
}

// ratelimit/3 fails three times and then answers, giving four hits. ratelimit/100 never answers,
// and the client stops after 11 attempts. JSON-RPC error codes -32005 and 429 are retried as well,
// with the same cap of 11 attempts, even for a client built without a key.
TEST_F(JsonRpcHttpTest, RateLimitsAreRetried) {
    const std::string three = unique("ratelimit/3");
    EXPECT_EQ(failure(three), "(answered \"0x1036640\")");
    EXPECT_EQ(hits(three), 4);
    const std::string always = unique("ratelimit/100");
    EXPECT_EQ(failure(always), "Max retries exceeded HTTP 429 Too Many Requests after 11 attempts");
    EXPECT_EQ(hits(always), 11);
    const std::string coded = unique("rpcerror/-32005/2");
    // JSON-RPC refusals wait the initial backoff; a short one keeps the test quick.
    RetrySettings fast;
    fast.initial_backoff = std::chrono::milliseconds(10);
    const std::string url = node_url({fake_node().url(coded), std::string(kTestKey), false});
    NodeClient patient(url, std::string(kTestKey), uncached(), {}, fast);
    EXPECT_EQ(patient.rpc().request("eth_blockNumber", std::nullopt).value(), "\"0x1036640\"");
    const std::string coded_always = unique("rpcerror/429/100");
    NodeClient refused(node_url({fake_node().url(coded_always), std::nullopt, false}), std::nullopt, uncached(), {},
                       fast);
    EXPECT_EQ(refused.rpc().request("eth_blockNumber", std::nullopt).error().message(),
              "Max retries exceeded error code 429: rate limited");
    EXPECT_EQ(hits(coded_always), 11);
}

}  // namespace
}  // namespace ombrelix::data::node::test
