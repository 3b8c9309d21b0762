#include <string>

#include <gtest/gtest.h>

#include "node/node_fixture.hpp"
#include "ombrelix/data/node/node_url.hpp"

namespace ombrelix::data::node::test {
namespace {

EndpointDescriptor endpoint(std::string url, std::optional<std::string> key) {
    return {std::move(url), std::move(key), false};
}

TEST(NodeUrl, AddsTheKeyAsAQueryParameter) {
    EXPECT_EQ(node_url(endpoint("https://node.example/v1", std::nullopt)), "https://node.example/v1");
    EXPECT_EQ(node_url(endpoint("https://node.example/v1", "K")), "https://node.example/v1?api-key=K");
    EXPECT_EQ(node_url(endpoint("https://node.example/v1", "")), "https://node.example/v1?api-key=");
    EXPECT_EQ(node_url(endpoint("https://node.example/v1?a=1", "K")), "https://node.example/v1?a=1&api-key=K");
    EXPECT_EQ(node_url(endpoint("http://n/", "a b/c&d=é~._-")), "http://n/?api-key=a%20b%2Fc%26d%3D%C3%A9~._-");
}

TEST(NodeUrl, OnlyAbsoluteUrlsParse) {
    EXPECT_TRUE(parse_absolute_url("http://127.0.0.1:8545/x").ok());
    EXPECT_TRUE(parse_absolute_url("https://[::1]:8545/x?api-key=K").ok());
    EXPECT_EQ(parse_absolute_url("127.0.0.1:8545/x").error().message(), "relative URL without a base");
    EXPECT_EQ(parse_absolute_url("http://:8545/x").error().message(), "empty host");
    EXPECT_EQ(parse_absolute_url("http://h:99999/").error().message(), "invalid port number");
    EXPECT_EQ(parse_absolute_url("http://h /").error().message(), "invalid URL");
    EXPECT_EQ(parse_absolute_url("file:///etc/hostname").error().message(),
              "unsupported URL scheme \"file\": a node URL must use http or https");
}

TEST(NodeUrl, NoPartOfTheUrlThatMayHoldAKeyIsShown) {
    const std::string url = node_url(endpoint(
        "https://alice:p%40ss0123456789abcdef@node.example:8545/v3/0123456789abcdef0123?a=1&apikey=abcdefghijklmnop",
        kTestKey));
    EXPECT_EQ(redacted_url(url), "https://node.example:8545/<redacted>");
    EXPECT_EQ(redacted_url("http://127.0.0.1:8545"), "http://127.0.0.1:8545");
    EXPECT_EQ(redacted_url("http://127.0.0.1:8545/"), "http://127.0.0.1:8545/");
    EXPECT_EQ(redacted_url("http://127.0.0.1:8545?k"), "http://127.0.0.1:8545/<redacted>");

    const EndpointSecrets secrets = EndpointSecrets::of_url(url, std::string(kTestKey));
    const std::pair<std::string, std::string> cases[] = {
        {"in " + url, "in https://<redacted>@node.example:8545<redacted>"},
        {"POST /v3/0123456789abcdef0123 HTTP/1.1", "POST <redacted> HTTP/1.1"},  // the path alone
        {"key 0123456789abcdef0123.", "key <redacted>."},                        // a long segment
        {"v3, a=1 and apikey stay", "v3, a=1 and apikey stay"},                  // short ones are words
        {"{\"apikey\": [\"abcdefghijklmnop\"]}", "{\"apikey\": [\"<redacted>\"]}"},
        {"Authorization: Basic YWxpY2U6cEBzczAxMjM0NTY3ODlhYmNkZWY=", "Authorization: Basic <redacted>"},
        {"p@ss0123456789abcdef or p%40ss0123456789abcdef", "<redacted> or <redacted>"},
        {"alice:p@ss0123456789abcdef", "<redacted>"},
        {std::string("x ") + kTestKey + " y k3y-ombrelix%2F7f3a%2BSECRET", "x <redacted> y <redacted>"},
        {"k3y-ombrelix%2f7f3a%2bSECRET, p%40ss0123456789ABCDEF",
         "<redacted>, p%40ss0123456789ABCDEF"},  // escapes in any case, the rest as written
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(secrets.scrub(text), shown) << text;
    // The first bytes of a text, a key that begins among them replaced whole.
    EXPECT_EQ(secrets.scrub_prefix("at 0123456789abcdef0123 and more", 4), "at <redacted>");
    EXPECT_EQ(EndpointSecrets(std::string()).scrub("an empty key hides nothing"), "an empty key hides nothing");
}

}  // namespace
}  // namespace ombrelix::data::node::test
