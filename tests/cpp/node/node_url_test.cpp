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

TEST(NodeUrl, TheKeyIsNeverShown) {
    const std::string url = node_url(endpoint("https://node.example/v1?a=1", kTestKey));
    EXPECT_EQ(redacted_url(url), "https://node.example/v1?a=1&api-key=<redacted>");
    EXPECT_EQ(scrub_api_key(std::string("x ") + kTestKey + " y", std::string(kTestKey)), "x <redacted> y");
    EXPECT_EQ(scrub_api_key("in " + url, std::string(kTestKey)), "in https://node.example/v1?a=1&api-key=<redacted>");
}

}  // namespace
}  // namespace ombrelix::data::node::test
