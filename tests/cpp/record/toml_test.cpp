// TOML texts: document order, the date-time map, refused keys and the positional form of a record.
#include <gtest/gtest.h>

#include "ombrelix/record/toml.hpp"
#include "test_records.hpp"

namespace rectest {

struct DataSource {
    std::optional<Endpoint> grpc;
    std::optional<Endpoint> eth_rpc;
};
const record::RecordDesc& describe(record::Tag<DataSource>) {
    static const auto desc = record::RecordBuilder<DataSource>("DataSource")
                                 .field("grpc", &DataSource::grpc)
                                 .field("eth-rpc", &DataSource::eth_rpc)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

}  // namespace rectest

using namespace rectest;

namespace {

std::string toml_message(std::string_view text) {
    auto r = record::from_toml<DataSource>(text);
    return r.ok() ? "<ok>" : r.error().message;
}

}  // namespace

TEST(Toml, DataSourceFiles) {
    auto empty = record::from_toml<DataSource>("");
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(empty->grpc || empty->eth_rpc);
    auto full = record::from_toml<DataSource>(
        "[grpc]\nurl = \"https://a\"\napi-key = \"k\"\nenable-compression = true\n[eth-rpc]\nurl = \"https://b\"\n");
    ASSERT_TRUE(full.ok()) << full.error().text();
    EXPECT_EQ(*full->grpc, (Endpoint{"https://a", std::string("k"), true}));
    EXPECT_EQ(*full->eth_rpc, (Endpoint{"https://b", std::nullopt, false}));
    EXPECT_EQ(record::from_toml<DataSource>("grpc.url = \"u\"")->grpc->url, "u");
    EXPECT_EQ(record::from_toml<DataSource>("grpc = { url = \"u\" }")->grpc->url, "u");
    auto arr = record::from_toml<DataSource>("grpc = [\"u\", \"k\", false, 4]");
    ASSERT_TRUE(arr.ok()) << arr.error().text();
    EXPECT_EQ(*arr->grpc, (Endpoint{"u", std::string("k"), false}));
}

TEST(Toml, Refusals) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[grpc]\napi-key = \"k\"\nenable-compression = true", "missing field `url`"},
        {"[cache]", "unknown field `cache`, expected `grpc` or `eth-rpc`"},
        {"[grpc]\nurl = \"u\"\napi_key = \"k\"",
         "unknown field `api_key`, expected one of `url`, `api-key`, `enable-compression`"},
        // Keys are met in document order, not sorted.
        {"[grpc]\nzzz = 1\naaa = 2", "unknown field `zzz`, expected one of `url`, `api-key`, `enable-compression`"},
        {"[grpc]\nurl = \"u\"\nenable-compression = \"true\"", "invalid type: string \"true\", expected a boolean"},
        {"[grpc]\nurl = 5", "invalid type: integer `5`, expected a string"},
        {"[grpc]\nurl = 1.5", "invalid type: floating point `1.5`, expected a string"},
        {"[grpc]\nurl = [1]", "invalid type: sequence, expected a string"},
        {"[grpc]\nurl = {a = 1}", "invalid type: map, expected a string"},
        {"grpc = \"x\"", "invalid type: string \"x\", expected struct EndpointDescriptor"},
        {"grpc = []", "invalid length 0, expected struct EndpointDescriptor with 3 elements"},
        {"grpc = 1979-05-27T07:32:00Z",
         "unknown field `$__toml_private_datetime`, expected one of `url`, `api-key`, `enable-compression`"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(toml_message(text), message) << text;
    // The positional form may leave out its optional and defaulted elements.
    EXPECT_EQ(toml_message("grpc = [\"u\"]"), "<ok>");
    auto bad = record::from_toml<DataSource>("[grpc]\nurl = 5");
    EXPECT_EQ(bad.error().line, 2u);
    auto syntax = record::from_toml<DataSource>("a = ");
    ASSERT_FALSE(syntax.ok());
    EXPECT_TRUE(syntax.error().positioned());
}
