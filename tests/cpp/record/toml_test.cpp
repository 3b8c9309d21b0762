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

namespace {

std::string repeated(std::string_view part, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += part;
    return s;
}

// "a.a.a" with n segments.
std::string dotted(std::size_t n) {
    std::string key = repeated("a.", n);
    key.pop_back();
    return key;
}

std::string load_message(const std::string& text) {
    auto r = record::load_toml(text);
    return r.ok() ? "<ok>" : r.error().text();
}

}  // namespace

// Tables and arrays nest at most 128 deep, the root table included; deeper texts are refused before the
// TOML library sees them, whose parser would overflow the stack.
TEST(Toml, NestingLimit) {
    const std::string too_deep = "recursion limit exceeded at line ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dotted(127) + " = 1", "<ok>"},
        {dotted(128) + " = 1", too_deep + "1 column 253"},
        {dotted(100'000) + " = 1", too_deep + "1 column 253"},
        {"x = 0\n[" + dotted(126) + "]\nb = 1", "<ok>"},
        {"x = 0\n[" + dotted(127) + "]\nb = 1", too_deep + "2 column 254"},
        {"[" + dotted(100'000) + "]", too_deep + "1 column 254"},
        {"[[" + dotted(100'000) + "]]", too_deep + "1 column 255"},
        // Table headers and dotted keys below them add up, and so do inline tables and arrays.
        {"[" + dotted(100) + "]\n" + dotted(27) + " = 1", "<ok>"},
        {"[" + dotted(100) + "]\n" + dotted(28) + " = 1", too_deep + "2 column 53"},
        {"a = " + repeated("[", 126) + repeated("]", 126), "<ok>"},
        {"a = " + repeated("[", 127) + repeated("]", 127), too_deep + "1 column 131"},
        {"a = " + repeated("{b = ", 127) + "1" + repeated("}", 127), too_deep + "1 column 635"},
        {"a = [{" + dotted(127) + " = 1}]", too_deep + "1 column 255"},
        {"[a]\nb = [\n  1,\n  {" + dotted(200) + " = 1},\n]", too_deep + "4 column 250"},
        // A date-time is a map in the value, one level more (found by fuzzing: its JSON could not be read).
        {dotted(126) + " = 1979-05-27T07:32:00Z", "<ok>"},
        {dotted(127) + " = 1979-05-27T07:32:00Z", too_deep + "1 column 257"},
        // Arrays of tables nest twice per segment; the conversion counts those.
        {repeated("[[" + dotted(1) + "]]\n", 1) + "[[" + dotted(64) + "]]", "<ok>"},
        // Dots in strings and comments are not keys.
        {"\"" + dotted(300) + "\" = '" + dotted(300) + "' # " + dotted(300), "<ok>"},
        {"a = \"\"\"\n" + dotted(300) + " = 1\n\"\"\"\nb = '''x''''\nc = \"\\\"" + dotted(300) + "\"", "<ok>"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(load_message(text), message) << text.substr(0, 80);
}

TEST(Toml, ArraysOfTablesNestingLimit) {
    std::string text;
    for (std::size_t n = 1; n <= 64; ++n) text += "[[" + dotted(n) + "]]\n";
    EXPECT_EQ(load_message(text), "recursion limit exceeded at line 64 column 1");
}
