// The two environments: the back-test's token addresses and protocols to replay, the simulation's seed,
// token details and protocols to simulate.
#include "ombrelix/config/environment.hpp"
#include "config_reading.hpp"
#include "ombrelix/core/debug_formatter.hpp"

using namespace configtest;
using namespace ombrelix::config;

namespace {

// Forty hex digits (twenty bytes) in mixed case. The tests use it bare, with 0x, folded to one
// case, or with a digit added or replaced to reach each hex error.
const std::string kHex = "0123456789abcdef0123456789ABCDEF01234567";

// Reads the i-th entry's address back as 0x-prefixed lowercase hex; at() throws when the map holds
// fewer entries, failing the test.
std::string address_text(const BackTestEnv& env, std::size_t i) {
    return env.token_addresses.entries.at(i).second.lower_hex();
}

}  // namespace

TEST(BackTestEnv, EmptyFormsAndAddresses) {
    for (Source s : kSources) {
        // Both an empty map and an empty sequence must give the default BackTestEnv.
        for (const char* empty : {"{}", "[]"}) EXPECT_EQ(*read_as<BackTestEnv>(s, empty), BackTestEnv{}) << empty;
        std::string lower = kHex;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string upper = kHex;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Builds the array form by parsing each pair of lowercase digits in base 16, so the first
        // pair "01" gives 1 and the sixth, "ab", gives 171, twenty numbers in all.
        std::string bytes = "[";
        for (int i = 0; i < 20; ++i)
            bytes += (i ? ", " : "") + std::to_string(std::stoi(lower.substr(2 * i, 2), nullptr, 16));
        bytes += "]";
        // The four keys carry one address as bare lowercase, bare uppercase, 0x with mixed case,
        // and a byte array. All must read back as the same lowercase text, in key order A to D.
        auto env = read_as<BackTestEnv>(s, R"({"token_addresses": {"A": ")" + lower + R"(", "B": ")" + upper +
                                               R"(", "C": "0x)" + kHex + R"(", "D": )" + bytes + "}}");
        ASSERT_TRUE(env.ok()) << env.error().text();
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(address_text(*env, i), "0x" + lower) << i;
    }
}

TEST(BackTestEnv, Errors) {
    // odd has 41 digits and long_text 42, so the first fails on parity and the second on length.
    // bad_char puts Z right after 0x, and its position 0 counts from after the prefix.
    const std::string odd = R"({"token_addresses": {"A": ")" + kHex + R"(0"}})";
    const std::string long_text = R"({"token_addresses": {"A": ")" + kHex + R"(01"}})";
    const std::string bad_char = R"({"token_addresses": {"A": "0xZ)" + kHex.substr(1) + R"("}})";
    // Map keys are checked as well. A token key may not hold a slash, and a protocol name must
    // start with a letter or underscore; those messages carry an index prefix and a trailing
    // newline. The sequence form must have exactly two elements, one per field.
    expect_errors<BackTestEnv>({
        {odd, "Odd number of digits"},
        {long_text, "Invalid string length"},
        {bad_char, "Invalid character 'Z' at position 0"},
        {R"({"token_addresses": {"A": 5}})",
         "invalid type: integer `5`, expected 20 bytes, represented as a hex string of length 40, an array of u8, or "
         "raw bytes"},
        {R"({"tokens": {}})", "unknown field `tokens`, expected `token_addresses` or `protocols_to_replay`"},
        {R"({"token_addresses": {}, "token_addresses": {}})", "duplicate field `token_addresses`"},
        {R"({"token_addresses": []})", "invalid type: sequence, expected a map"},
        {R"({"token_addresses": {"A/B": "0x)" + kHex + R"("}})", "[0]: does not match pattern /^[^/]+$/\n"},
        {R"({"protocols_to_replay": {"1pool": {}}})", "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"},
        {R"([{}, {}, {}])", "invalid length 3, expected 2 elements in sequence"},
        {"null", "invalid type: {null}, expected struct BackTestEnv"},
        {"5", "invalid type: integer `5`, expected struct BackTestEnv"},
    });
}

TEST(BackTestEnv, MapsKeepTheirOrderAndProtocolValues) {
    for (Source s : kSources) {
        // pool_b is listed first and WETH twice. Entries keep first-seen order, the later WETH
        // value replaces the earlier one in place, and a protocol's value is kept as whatever JSON
        // was given.
        auto env = read_as<BackTestEnv>(
            s, R"({"protocols_to_replay": {"pool_b": {"anything": [1, 2.5, "x", null]}, "pool_a": 7},
                   "token_addresses": {"WETH": "0x)" +
                   kHex + R"(", "USDC": "0x)" + kHex + R"(",
                                       "WETH": "0x0000000000000000000000000000000000000001"}})");
        ASSERT_TRUE(env.ok()) << env.error().text();
        ASSERT_EQ(env->token_addresses.entries.size(), 2u);
        EXPECT_EQ(env->token_addresses.entries[0].first.text(), "WETH");
        EXPECT_EQ(address_text(*env, 0), "0x0000000000000000000000000000000000000001");
        EXPECT_EQ(written(env->protocols_to_replay.entries[0].second), R"({"anything":[1,2.5,"x",null]})");
        EXPECT_EQ(env->protocols_to_replay.entries[1].first.text(), "pool_a");
    }
}

TEST(BackTestEnv, YamlIntegerKeysNameFields) {
    // In YAML an integer key names a field by index, 0 for token_addresses and 1 for
    // protocols_to_replay. So 2 is out of range, and a boolean key is no field identifier.
    EXPECT_EQ(error_of<BackTestEnv>(Source::Yaml, "{0: {A: 0x" + kHex + "}, 1: {p: 1}}"), "<ok>");
    EXPECT_EQ(error_of<BackTestEnv>(Source::Yaml, "{2: {}}"),
              "invalid value: integer `2`, expected field index 0 <= i < 2");
    EXPECT_EQ(error_of<BackTestEnv>(Source::Yaml, "{true: {}}"),
              "invalid type: boolean `true`, expected field identifier");
    // A JSON value inside a YAML text: keys must be text, non-finite floats become null.
    EXPECT_EQ(error_of<BackTestEnv>(Source::Yaml, "{protocols_to_replay: {p: {1: x}}}"),
              "invalid type: integer `1`, expected a string");
    // 1e3 stays a float and is written 1000.0, while true stays a boolean.
    EXPECT_EQ(written(read_as<BackTestEnv>(Source::Yaml, "{protocols_to_replay: {p: [.nan, .inf, 1e3, true]}}")
                          ->protocols_to_replay.entries[0]
                          .second),
              "[null,null,1000.0,true]");
}

TEST(SimulationEnv, Reads) {
    for (Source s : kSources) {
        // An empty map gives the defaults. In the sequence form the first element is seed, so [7]
        // sets only it, and the largest u64 is accepted.
        EXPECT_EQ(*read_as<SimulationEnv>(s, "{}"), SimulationEnv{});
        EXPECT_EQ(read_as<SimulationEnv>(s, "[7]")->seed, 7u);
        EXPECT_EQ(read_as<SimulationEnv>(s, R"({"seed": 18446744073709551615})")->seed, 18446744073709551615u);
        // Duplicate keys keep their first position and take their last value: USDC's "18" is
        // replaced by 6.0, read as 6, and b ends as [2]. a/b uses TokenDetail's one-element
        // sequence form.
        auto env = read_as<SimulationEnv>(
            s, R"({"tokens_info": {"USDC": {"decimals": "18"}, "a/b": [6], "USDC": {"decimals": 6.0}},
                   "protocols_to_simulate": {"b": 1, "a": {"x": 1}, "b": [2]}})");
        ASSERT_TRUE(env.ok()) << env.error().text();
        ASSERT_EQ(env->tokens_info.entries.size(), 2u);
        EXPECT_EQ(env->tokens_info.entries[0].second.decimals.value, 6u);
        EXPECT_EQ(env->tokens_info.entries[1].first.view(), "a/b");  // no token-symbol rule on these keys
        EXPECT_EQ(env->tokens_info.entries[1].second.decimals.value, 6u);
        ASSERT_EQ(env->protocols_to_simulate.entries.size(), 2u);
        EXPECT_EQ(env->protocols_to_simulate.entries[0].first.text(), "b");
        EXPECT_EQ(written(env->protocols_to_simulate.entries[0].second), "[2]");
        EXPECT_EQ(env->protocols_to_simulate.entries[1].first.text(), "a");
        // The debug text shows both maps in that same order, and the seed at its default.
        EXPECT_EQ(
            ombrelix::core::debug_string(*env),
            R"(SimulationEnv { seed: 0, tokens_info: {SharedStr("USDC"): TokenDetail { decimals: UInt64Config(6) }, )"
            R"(SharedStr("a/b"): TokenDetail { decimals: UInt64Config(6) }}, protocols_to_simulate: )"
            R"({Identifier(SharedStr("b")): Array [Number(2)], Identifier(SharedStr("a")): Object {"x": Number(1)}} })");
    }
}

TEST(SimulationEnv, Errors) {
    // Decimals may be given as text or a number, but the fraction "1.5" and a boolean are refused
    // with this suffix, while 6.0 reads in Reads.
    const std::string decimal = ", expected a Decimal type representing a fixed-point number";
    // A negative or fractional seed fails as a u64, the sequence form takes at most its three
    // fields, and TokenDetail's sequence must hold exactly one element.
    expect_errors<SimulationEnv>({
        {R"({"events": []})", "unknown field `events`, expected one of `seed`, `tokens_info`, `protocols_to_simulate`"},
        {R"({"seed": -1})", "invalid value: integer `-1`, expected u64"},
        {R"({"seed": 1.5})", "invalid type: floating point `1.5`, expected u64"},
        {R"({"seed": 1, "seed": 2})", "duplicate field `seed`"},
        {"[1, {}, {}, 4]", "invalid length 4, expected 3 elements in sequence"},
        {"null", "invalid type: {null}, expected struct SimulationEnv"},
        {R"({"tokens_info": []})", "invalid type: sequence, expected a map"},
        {R"({"tokens_info": {"A": {}}})", "missing field `decimals`"},
        {R"({"tokens_info": {"A": {"decimals": 6, "name": "a"}}})", "unknown field `name`, expected `decimals`"},
        {R"({"tokens_info": {"A": []}})", "invalid length 0, expected struct TokenDetail with 1 element"},
        {R"({"tokens_info": {"A": [6, 7]}})", "invalid length 2, expected 1 element in sequence"},
        {R"({"tokens_info": {"A": {"decimals": "1.5"}}})", "invalid value: string \"1.5\"" + decimal},
        {R"({"tokens_info": {"A": {"decimals": true}}})", "invalid type: boolean `true`" + decimal},
        {R"({"protocols_to_simulate": {"uniswap-v3": {}}})",
         "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"},
        {R"({"protocols_to_simulate": {"uniswap_v3": 5}})", "<ok>"},
    });
    // With three fields the YAML index range is 0 to 2, so 3 is out of range, -1 is not taken as
    // an identifier at all, and 0 names seed.
    EXPECT_EQ(error_of<SimulationEnv>(Source::Yaml, "{3: 1}"),
              "invalid value: integer `3`, expected field index 0 <= i < 3");
    EXPECT_EQ(error_of<SimulationEnv>(Source::Yaml, "{-1: 1}"),
              "invalid type: integer `-1`, expected field identifier");
    EXPECT_EQ(read_as<SimulationEnv>(Source::Yaml, "{0: 9}")->seed, 9u);
}
