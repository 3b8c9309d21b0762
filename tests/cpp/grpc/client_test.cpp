// The channel and service clients against the loopback data service: API keys, connections, message size,
// trusted roots and endpoints.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "grpc/fake_data_service.hpp"
#include "ombrelix/data/grpc/block_service_calls.hpp"
#include "ombrelix/data/grpc/grpc_data_client.hpp"
#include "ombrelix/data/grpc/tls_roots.hpp"
#include "ombrelix/data/io/client_source.hpp"
#include "support/log_capture.hpp"

namespace ombrelix::data {
namespace {

using test::json_text;

// Builds a GrpcDataClient for `url`, with an optional API key and the gzip flag. A failed build is
// recorded as a test failure that shows the error text.
GrpcDataClient client_for(const std::string& url, std::optional<std::string> key = std::nullopt, bool gzip = false) {
    auto client = GrpcDataClient::create(url, std::move(key), gzip);
    EXPECT_TRUE(client.ok()) << (client.ok() ? "" : client.error().text());
    return std::move(client).value();
}

// With no scenario scripted, the data service sends no message, and a call then gets this status
// text. Tests expect it as proof that a request reached the server.
constexpr const char* kMissing = "gRPC status error: status: 'Internal error', self: \"Missing response message.\"";

// Makes one GetLastBlockBeforeTimestamp call with argument 1 and turns its outcome into "ok" or
// the full error text, so expectations can compare plain strings.
std::string call_text(const GrpcDataClient& client) {
    auto r = get_last_block_before_timestamp(client, 1);
    return r ? "ok" : r.error().text();
}

// Through DataServiceTest, each test starts with the shared data service holding no scenario and
// an empty request log.
class ClientTest : public test::DataServiceTest {};

// The three calls are logged in order, so requests[0..2] belong to no key, the empty key and a key
// of printable punctuation and a space. The logged api_key is a list of metadata values: empty
// when no key is given, and one empty string for an empty key.
TEST_F(ClientTest, SendsTheApiKeyAsItStands) {
    EXPECT_EQ(call_text(client_for(service().url())), kMissing);
    EXPECT_EQ(call_text(client_for(service().url(), "")), kMissing);
    EXPECT_EQ(call_text(client_for(service().url(), "k3y/+=~ !")), kMissing);
    const auto requests = service().requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(json_text(requests[0].find("api_key")), "[]");  // no key, no metadata
    EXPECT_EQ(json_text(requests[1].find("api_key")), R"([""])");
    EXPECT_EQ(json_text(requests[2].find("api_key")), R"(["k3y/+=~ !"])");
}

TEST_F(ClientTest, RefusesKeysTheTransportCannotCarryBeforeSendingAnything) {
    // Each key holds a control byte or a non-ASCII byte. The NUL case is built with an explicit
    // length of 3, because a char-pointer constructor would stop at the NUL.
    for (const std::string& key : {std::string("a\nb"), std::string("a\tb"), std::string("\xc3\xa9"),
                                   std::string("a\0b", 3), std::string("a\x7f"), std::string("a\x01")}) {
        // A bad key does not stop the build. The refusal comes only when a call is made.
        const GrpcDataClient client = client_for(service().url(), key);
        EXPECT_EQ(call_text(client),
                  "gRPC status error: status: 'Client specified an invalid argument', self: \"invalid api key\"");
        // The channel stays usable: every call fails the same way.
        EXPECT_EQ(call_text(client),
                  "gRPC status error: status: 'Client specified an invalid argument', self: \"invalid api key\"");
    }
    // None of the twelve refused calls reached the server. One call with a good key then shows the
    // service is still reachable, and the log holds just that request.
    EXPECT_TRUE(service().requests().empty());
    EXPECT_EQ(call_text(client_for(service().url(), "good")), kMissing);
    EXPECT_EQ(service().requests().size(), 1u);
}

// The service logs each request's peer address. Calls made through first, second and then first
// again show that two service clients from one GrpcDataClient use different connections, and that
// one service client keeps its connection across calls.
TEST_F(ClientTest, EveryServiceClientOpensAConnectionOfItsOwn) {
    const GrpcDataClient client = client_for(service().url());
    const BlockServiceClient first = client.block_service_client().value();
    const BlockServiceClient second = client.block_service_client().value();
    for (const BlockServiceClient* c : {&first, &second, &first})
        EXPECT_EQ(c->get_last_block_before_timestamp({1}).error().message, "Missing response message.");
    const auto requests = service().requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].find("peer")->text(), requests[1].find("peer")->text());
    EXPECT_EQ(requests[0].find("peer")->text(), requests[2].find("peer")->text());
}

// 4194304 is 4 × 1024 × 1024. A message scripted at exactly that size is accepted; one byte more
// is refused with OutOfRange, and the text gives the size found and the limit.
TEST_F(ClientTest, AcceptsMessagesUpTo4MiBDecoded) {
    const UniswapV3ServiceClient client = client_for(service().url()).uniswap_v3_service_client().value();
    service().script("GetPoolPositions", R"({"messages": [{"fields": {}, "size": 4194304}]})");
    EXPECT_TRUE(client.get_pool_positions({}).ok());
    service().script("GetPoolPositions", R"({"messages": [{"fields": {}, "size": 4194305}]})");
    const GrpcStatus status = client.get_pool_positions({}).error();
    EXPECT_EQ(status.code, StatusCode::OutOfRange);
    EXPECT_EQ(status.message,
              "Error, decoded message length too large: found 4194305 bytes, the limit is: 4194304 bytes");
}

// The message of a GetPoolPositions answer of one message of `size` bytes (gzip-compressed if asked) through
// a client source connected with OMBRELIX_GRPC_MAX_MESSAGE_BYTES at `setting` (none: unset): "ok", or the
// status message of the refusal.
std::string positions_answer(test::ScriptedPeer& service, const char* setting, std::size_t size, bool gzip = false) {
    // The variable is set only around connect and unset before the client is used. The test
    // therefore relies on connect picking up the limit in force at that moment.
    if (setting != nullptr) ::setenv("OMBRELIX_GRPC_MAX_MESSAGE_BYTES", setting, 1);
    const ClientSource source = connect(EndpointDescriptor{service.url(), std::nullopt, true});
    ::unsetenv("OMBRELIX_GRPC_MAX_MESSAGE_BYTES");
    const UniswapV3ServiceClient client = source.shared_grpc_client().value()->uniswap_v3_service_client().value();
    // Builds the scenario from the size and the flag: for size 5 with gzip, {"messages":
    // [{"fields": {}, "size": 5}], "compression": "gzip"}; without gzip, the array is simply
    // closed.
    service.script("GetPoolPositions", R"({"messages": [{"fields": {}, "size": )" + std::to_string(size) + "}]" +
                                           (gzip ? R"(, "compression": "gzip"})" : "}"));
    const auto positions = client.get_pool_positions({});
    // Every refusal must carry OutOfRange. Only its message is returned, for the caller to
    // compare.
    if (positions) return "ok";
    EXPECT_EQ(positions.error().code, StatusCode::OutOfRange);
    return positions.error().message;
}

// OMBRELIX_GRPC_MAX_MESSAGE_BYTES replaces the 4 MiB limit, with the status of the default limit. The channel
// enforces it: a message that only grows beyond it when inflated is refused too, and one far beyond it is cut
// off as it arrives, its length known only to be beyond the limit.
TEST_F(ClientTest, AMessageBeyondTheSettingIsRefused) {
    // 1048576 is 1 MiB. In both plain and gzip form, a message of exactly the limit passes and one
    // byte more is refused, with the variable's name appended to the text.
    for (const bool gzip : {false, true}) {
        EXPECT_EQ(positions_answer(service(), "1048576", 1048576, gzip), "ok");
        EXPECT_EQ(positions_answer(service(), "1048576", 1048577, gzip),
                  "Error, decoded message length too large: found 1048577 bytes, the limit is: 1048576 bytes "
                  "(OMBRELIX_GRPC_MAX_MESSAGE_BYTES)");
    }
    // 16 << 20 is 16777216 bytes, sixteen times the limit. The text says "more than 1048576"
    // instead of giving an exact length.
    EXPECT_EQ(positions_answer(service(), "1048576", 16 << 20),
              "Error, decoded message length too large: found more than 1048576 bytes, the limit is: 1048576 bytes "
              "(OMBRELIX_GRPC_MAX_MESSAGE_BYTES)");
}

// A refusal names the variable only when the variable set the limit: also when it says 4 MiB, but not when it
// is unset or cannot be used (the default is in force then, and a warning says so).
TEST_F(ClientTest, ARefusalNamesTheSettingOnlyWhenItSetTheLimit) {
    const std::string beyond =
        "Error, decoded message length too large: found 4194305 bytes, the limit is: 4194304 bytes";
    // With the variable unset, the default limit applies and no name is appended.
    EXPECT_EQ(positions_answer(service(), nullptr, 4194305), beyond);
    // "4MiB" is not a plain byte count, so it is not used. The default applies, and its text
    // carries no suffix.
    EXPECT_EQ(positions_answer(service(), "4MiB", 4194305), beyond);
    // The same 4194304-byte limit set through the variable is still named in the text.
    EXPECT_EQ(positions_answer(service(), "4194304", 4194305), beyond + " (OMBRELIX_GRPC_MAX_MESSAGE_BYTES)");
    EXPECT_EQ(positions_answer(service(), nullptr, 16 << 20),
              "Error, decoded message length too large: found more than 4194304 bytes, the limit is: 4194304 bytes");
}

// Binds a TCP socket to loopback port 0, so the system picks a free port, reads that port back
// with getsockname and closes the socket. The port is returned in host byte order, with nothing
// listening on it.
int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The connection is opened when a service client is requested, so block_service_client already
// fails, with a transport error that carries a cause. The one-call helper then fails with an equal
// error.
TEST(ClientConnection, AServerThatCannotBeReachedFailsBeforeAnyRequest) {
    const GrpcDataClient client = client_for("http://127.0.0.1:" + std::to_string(closed_port()));
    const DataIoError error = client.block_service_client().error();
    EXPECT_EQ(error.text(), "gRPC transport error: transport error");
    ASSERT_TRUE(error.is<DataIoError::Transport>());
    EXPECT_TRUE(error.as<DataIoError::Transport>()->error.cause.has_value());
    EXPECT_EQ(get_last_block_before_timestamp(client, 1).error(), error);
    // A name that does not resolve builds, then fails to connect.
    EXPECT_EQ(client_for("http://no-such-host.invalid:1").connect_channel().error().text(),
              "gRPC transport error: transport error");
}

TEST(ClientEndpoint, UrlsThatAreNoEndpointFailTheBuild) {
    // Each URL lacks "://", a host or a numeric port in range (99999 exceeds 65535), or contains a
    // space or an unclosed IPv6 bracket. Every one fails at create with the source chain
    // "transport error" then "invalid URI".
    for (const std::string url : {"", "127.0.0.1:50051", "http://", "http://:80", "http://host:99999", "http://host:1x",
                                  "http://ho st", "://host", "http://[::1"}) {
        auto client = GrpcDataClient::create(url, std::nullopt, false);
        ASSERT_FALSE(client.ok()) << url;
        EXPECT_EQ(client.error().text(), "gRPC transport error: transport error") << url;
        EXPECT_EQ(client.error().source_chain(), (std::vector<std::string>{"transport error", "invalid URI"}));
    }
    EXPECT_EQ(parse_endpoint("https://data.example").value(), (Endpoint{true, "data.example", 443}));
    EXPECT_EQ(parse_endpoint("HTTPS://data.example:8443/path?q#f").value(), (Endpoint{true, "data.example", 8443}));
    EXPECT_EQ(parse_endpoint("http://[::1]:7").value(), (Endpoint{false, "[::1]", 7}));
    EXPECT_EQ(parse_endpoint("grpc://h").value(), (Endpoint{false, "h", 80}));
    EXPECT_EQ(parse_endpoint("http://h:5").value().target(), "dns:///h:5");
}

// A test CA and a certificate for "localhost" signed by it, made with openssl in a folder of their own.
struct TestCertificates {
    std::string folder;
    TestCertificates() {
        // mkdtemp replaces the XXXXXX with a unique name and creates the folder. The folder keeps
        // the files of separate runs apart.
        std::string pattern = (std::filesystem::temp_directory_path() / "ombrelix-tls-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        const std::string f = folder;
        // The script makes a self-signed CA, a key and a request for CN localhost, and signs that
        // request with the CA, adding subjectAltName DNS:localhost. It then copies the CA into
        // roots/ and runs openssl rehash, so that folder can serve as a hashed certificate
        // directory. The steps are joined with &&, so the exit status is 0 only if every step
        // succeeded.
        const std::string script =
            "cd '" + f +
            "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
            "-subj /CN=ombrelix-test-ca >/dev/null 2>&1 && openssl req -newkey rsa:2048 -nodes -keyout server.key "
            "-out server.csr -subj /CN=localhost >/dev/null 2>&1 && printf 'subjectAltName=DNS:localhost\\n' > san.ext "
            "&& openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
            "-extfile san.ext >/dev/null 2>&1 && mkdir roots && cp ca.pem roots/ && openssl rehash roots >/dev/null "
            "2>&1";
        EXPECT_EQ(std::system(script.c_str()), 0);
    }
    // Deletes the folder together with the keys and certificates made in it.
    ~TestCertificates() { std::filesystem::remove_all(folder); }
};

// Sets an environment variable for one scope.
struct ScopedEnv {
    std::string name;
    // Overwrites any existing value. The destructor unsets the variable instead of restoring an
    // earlier value.
    ScopedEnv(std::string n, const std::string& value) : name(std::move(n)) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() { ::unsetenv(name.c_str()); }
};

TEST(ClientTls, HttpsReachesTheServerThroughTheTrustedRootsOfTheEnvironment) {
    // Taking the captured lines first discards earlier output, so the check at the end sees only
    // lines logged by this test.
    test_support::LogCapture::instance().take();
    const TestCertificates certs;
    test::ScriptedPeer tls_service("grpc_data_service.py", {"--tls-cert", certs.folder + "/server.pem", "--tls-key",
                                                            certs.folder + "/server.key"});
    ASSERT_TRUE(tls_service.running());
    // A scripted answer with a block lets a successful call return "ok".
    tls_service.script("GetLastBlockBeforeTimestamp", R"({"messages": [{"fields": {"block": {"number": 3}}}]})");
    {
        const ScopedEnv file("SSL_CERT_FILE", certs.folder + "/ca.pem");
        // The server's certificate chains to the CA named by SSL_CERT_FILE, and the host localhost
        // matches its subject name.
        EXPECT_EQ(call_text(client_for(tls_service.url("https", "localhost"))), "ok");
        // The certificate names localhost, not the address.
        EXPECT_EQ(client_for(tls_service.url("https", "127.0.0.1")).connect_channel().error().text(),
                  "gRPC transport error: transport error");
    }
    {
        // SSL_CERT_DIR is a colon-separated list. The first entry does not exist, yet the call
        // succeeds, so the rehashed roots folder in the second entry is searched too.
        const ScopedEnv dir("SSL_CERT_DIR", "/nonexistent:" + certs.folder + "/roots");
        EXPECT_EQ(call_text(client_for(tls_service.url("https", "localhost"))), "ok");
    }
    {
        // The system's store does not trust the test CA.
        EXPECT_EQ(client_for(tls_service.url("https", "localhost")).connect_channel().error().text(),
                  "gRPC transport error: transport error");
    }
    {
        // The file holds loose text and a certificate block whose body is no valid certificate.
        // Building an https client with it as the roots file fails at create.
        std::ofstream(certs.folder + "/empty.pem")
            << "no certificate here\n-----BEGIN CERTIFICATE-----\n%%%\n-----END CERTIFICATE-----\n";
        const ScopedEnv file("SSL_CERT_FILE", certs.folder + "/empty.pem");
        auto client = GrpcDataClient::create(tls_service.url("https", "localhost"), std::nullopt, false);
        ASSERT_FALSE(client.ok());
        EXPECT_EQ(client.error().text(), "gRPC transport error: transport error");
        // The plain scheme needs no roots.
        EXPECT_TRUE(GrpcDataClient::create("http://localhost:1", std::nullopt, false).ok());
    }
    // Only the two "ok" calls reached the server. Every failed TLS attempt ended before a request
    // was sent.
    EXPECT_EQ(tls_service.requests().size(), 2u);
    // The transport's own complaints went to the facade, target "grpc".
    bool logged = false;
    // Passes if at least one captured line has the target "grpc".
    for (const auto& line : test_support::LogCapture::instance().take()) logged |= line.target == "grpc";
    EXPECT_TRUE(logged);
}

TEST(TlsRoots, KeepsEveryCertificateBlockOnce) {
    const std::string block = "-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----";
    // Text outside the blocks is dropped, and the repeated block is kept once. The trailing BEGIN
    // line with no END is dropped, and each kept block ends with a newline.
    EXPECT_EQ(pem_certificates("x\n" + block + "\ny\n" + block + "\n-----BEGIN CERTIFICATE-----\n"), block + "\n");
    // A block with an empty body yields nothing.
    EXPECT_EQ(pem_certificates("-----BEGIN CERTIFICATE-----\n\n-----END CERTIFICATE-----"), "");
}

}  // namespace
}  // namespace ombrelix::data
