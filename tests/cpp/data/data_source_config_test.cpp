/*
 * Checks how the data-source configuration is read. TOML text becomes optional gRPC and eth-rpc
 * endpoint descriptors, whether written as tables, dotted keys, inline tables or positional
 * arrays. Bad input fails with a message naming the field or type, followed by its position. Files
 * must be UTF-8, a DataSourceCell keeps whatever its first load produced, and the process-wide
 * configuration is loaded once by the first route that supplies a path.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ombrelix/data/config/data_source_config.hpp"

namespace ombrelix::data {
namespace {

// Returns "loaded" on success and otherwise the error message, so expectations can compare a
// single string.
std::string toml_failure(std::string_view text) {
    auto r = parse_data_source_toml(text);
    return r.ok() ? "loaded" : r.error().message();
}

TEST(DataSourceToml, ReadsBothEndpointsInEveryTableForm) {
    const DataSource full =
        parse_data_source_toml(
            "[grpc]\nurl = \"https://data.example\"\napi-key = \"secret\"\nenable-compression = true\n"
            "[eth-rpc]\nurl = \"https://node.example\"\n")
            .value();
    EXPECT_EQ(full.grpc, (EndpointDescriptor{"https://data.example", "secret", true}));
    // An omitted api key is nullopt, and an omitted compression flag is false.
    EXPECT_EQ(full.eth_rpc, (EndpointDescriptor{"https://node.example", std::nullopt, false}));
    EXPECT_EQ(parse_data_source_toml("grpc.url = \"u\"").value().grpc->url, "u");
    EXPECT_EQ(parse_data_source_toml("grpc = { url = \"\" }").value().grpc->url, "");
    // The array form is positional (url, api key, compression). Two elements suffice, with
    // compression false, and a fourth element is ignored. Fewer than two elements fail, as shown
    // below.
    EXPECT_EQ(parse_data_source_toml("grpc = [\"u\", \"k\"]").value().grpc, (EndpointDescriptor{"u", "k", false}));
    EXPECT_EQ(parse_data_source_toml("grpc = [\"u\", \"k\", true, 4]").value().grpc,
              (EndpointDescriptor{"u", "k", true}));

    // Empty text loads, but asking for either endpoint afterwards fails.
    const DataSource empty = parse_data_source_toml("").value();
    EXPECT_EQ(empty.grpc_endpoint().error().message(), "gRPC configuration missing");
    EXPECT_EQ(empty.eth_rpc_endpoint().error().message(), "eth RPC configuration missing");
    // On success the accessor points into the DataSource itself.
    EXPECT_EQ(full.grpc_endpoint().value(), &*full.grpc);
}

TEST(DataSourceToml, RefusesWithTheRecordReadersMessages) {
    struct Case {
        std::string_view text;
        std::string_view message;  // the message before its position
    };
    // Each message is only a prefix, since the full failure also ends with a position. A TOML
    // datetime given as grpc shows up as an unknown private field.
    const Case cases[] = {
        {"[grpc]\napi-key = \"k\"\nenable-compression = true", "missing field `url`"},
        {"[cache]", "unknown field `cache`, expected `grpc` or `eth-rpc`"},
        {"[grpc]\nurl = \"u\"\napi_key = \"k\"",
         "unknown field `api_key`, expected one of `url`, `api-key`, `enable-compression`"},
        {"[grpc]\nurl = \"u\"\nenable-compression = \"yes\"", "invalid type: string \"yes\", expected a boolean"},
        {"[grpc]\nurl = 5", "invalid type: integer `5`, expected a string"},
        {"grpc = \"u\"", "invalid type: string \"u\", expected struct EndpointDescriptor"},
        {"grpc = [\"u\"]", "invalid length 1, expected struct EndpointDescriptor with 3 elements"},
        {"grpc = []", "invalid length 0, expected struct EndpointDescriptor with 3 elements"},
        {"grpc = 1979-05-27T07:32:00Z",
         "unknown field `$__toml_private_datetime`, expected one of `url`, `api-key`, `enable-compression`"},
    };
    for (const Case& c : cases) {
        const std::string failure = toml_failure(c.text);
        EXPECT_TRUE(failure.starts_with(c.message)) << failure;
    }
    EXPECT_EQ(toml_failure("[grpc]\nurl = 5"), "invalid type: integer `5`, expected a string at line 2 column 7");
    EXPECT_NE(toml_failure("[grpc]\nurl = \"a\"\nurl = \"b\""), "loaded");  // a key defined twice
}

TEST(DataSource, DebugFormHidesTheApiKeyAndTheNodeUrlsSecrets) {
    const DataSource source{EndpointDescriptor{"https://a", "secret", true}, std::nullopt};
    // The debug form replaces any api key with a placeholder.
    EXPECT_EQ(source.debug_text(),
              "DataSource { grpc: Some(EndpointDescriptor { url: \"https://a\", api_key: Some(\"<redacted>\"), "
              "enable_compression: true }), eth_rpc: None }");
    // For the node URL, everything after the host is masked, so a key carried in the path does not
    // appear.
    const DataSource hosted{std::nullopt, EndpointDescriptor{"https://node.example/v3/0123456789abcdef", {}, false}};
    EXPECT_EQ(hosted.debug_text(),
              "DataSource { grpc: None, eth_rpc: Some(EndpointDescriptor { url: \"https://node.example/<redacted>\", "
              "api_key: None, enable_compression: false }) }");
}

class ConfigFiles : public ::testing::Test {
protected:
    // Writes content into gtest's temporary folder, overwriting any file of that name, and returns
    // the path. Binary mode keeps the bytes exactly as given.
    std::string write(const std::string& name, const std::string& content) {
        const auto path = std::filesystem::path(::testing::TempDir()) / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
};

TEST_F(ConfigFiles, ReadsAFileOrReportsWhyNot) {
    // A long comment line after the table checks that the whole file is read, not just its start.
    const std::string big = write("big.toml", "[grpc]\nurl = \"u\"\n" + std::string(10000, '#') + "\n");
    EXPECT_EQ(read_data_source_config(big).value().grpc->url, "u");
    // Byte 0xe9 on its own is not valid UTF-8, so the read fails before any parsing.
    EXPECT_EQ(read_data_source_config(write("latin1.toml", "# caf\xe9\n")).error().message(),
              "stream did not contain valid UTF-8");
    // A missing file reports the operating system's message.
    EXPECT_EQ(read_data_source_config("/nonexistent/ombrelix.toml").error().message(),
              "No such file or directory (os error 2)");
}

TEST_F(ConfigFiles, ACellKeepsItsFirstLoadSuccessOrFailure) {
    // The compression value is a string, so the first load fails.
    const std::string path = write("cell.toml", "[grpc]\nurl = \"u\"\nenable-compression = \"yes\"\n");
    DataSourceCell failed;
    const std::string first = failed.get_or_load(path).error().message();
    EXPECT_TRUE(first.starts_with("invalid type: string \"yes\", expected a boolean")) << first;
    write("cell.toml", "[grpc]\nurl = \"u\"\n");  // fixed, but the failure stays
    EXPECT_EQ(failed.get_or_load(path).error().message(), first);

    DataSourceCell loaded;
    // A fresh cell loads the now-fixed file.
    const SharedDataSource source = loaded.get_or_load(path).value();
    EXPECT_EQ(loaded.get_or_load("/nonexistent").value(), source);  // the path is not looked at again
}

TEST_F(ConfigFiles, TheProcessWideConfigurationComesFromTheFirstRoute) {
    ::unsetenv("DALVORIN_CONFIG");
    // Without the variable, the loader fails before any path is read.
    EXPECT_EQ(load_data_source_config().error().message(), "DALVORIN_CONFIG environment variable not set");
    const std::string path = write("process.toml", "[eth-rpc]\nurl = \"https://node\"\n");
    // Loading by an explicit path fills the process-wide configuration.
    const SharedDataSource source = data_source_config(path).value();
    // The variable is still needed, though any value will do once the configuration is loaded.
    EXPECT_EQ(load_data_source_config().error().message(), "DALVORIN_CONFIG environment variable not set");
    ::setenv("DALVORIN_CONFIG", "/nonexistent", 1);
    // Once the variable is set, even to a missing file, the already loaded configuration is
    // returned.
    EXPECT_EQ(load_data_source_config().value(), source);
    // This file has only an eth-rpc table, so asking for gRPC fails.
    EXPECT_EQ(source->grpc_endpoint().error().message(), "gRPC configuration missing");
    ::unsetenv("DALVORIN_CONFIG");
}

}  // namespace
}  // namespace ombrelix::data
