// The arbitrager's pool record: the eight keys written in order (absent values as null), read from a map in
// any order (indexes too, other keys skipped) or from a list of eight, with the readers' own messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ombrelix/generators/uniswap_v3_pool.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/yaml.hpp"

namespace ombrelix::generators {
namespace {

constexpr const char* kAddress = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";

// Writes the six required keys and appends `rest` inside the braces. `rest` must begin with a
// comma, and repeating one of the six keys in it makes a duplicate key.
std::string pool_json(std::string_view rest) {
    return std::string(R"({"address": ")") + kAddress +
           R"(", "fee_tier": 500, "token0": "WETH", "token1": "USDC", "decimals0": 18, "decimals1": 6)" +
           std::string(rest) + "}";
}

// Returns "<ok>" when the record reads, else the reader's error text.
std::string failure(std::string_view json) {
    auto pool = record::from_json<UniswapV3Pool>(json);
    return pool.ok() ? "<ok>" : pool.error().text();
}

template <class R>
const auto& ok(const R& result) {
    // The streamed text names the error that made the result fail.
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text());
    return result.value();
}

// Read from the buffered value of a YAML text, whose integer keys stay integers.
Result<UniswapV3Pool, record::ReadError> from_yaml_value(const std::string& text) {
    // Reads the YAML root as a value rather than as JSON text, so integer keys such as 0 reach the
    // reader as integers and are taken as field indexes.
    return record::from_value<UniswapV3Pool>(record::load_yaml(text).value().root,
                                             record::ValueFlavor::buffered(false));
}

TEST(UniswapV3PoolRecord, AbsentOptionalsAreWrittenAsNull) {
    // The unknown "extra" key, nested value and all, is skipped while reading.
    const UniswapV3Pool pool = record::from_json<UniswapV3Pool>(pool_json(R"(, "extra": [1, {"a": 2}])")).value();
    EXPECT_EQ(pool.fee_tier, 500u);
    EXPECT_EQ(pool.token0.text(), "WETH");
    EXPECT_EQ(pool.decimals1, 6);
    EXPECT_FALSE(pool.block_number.has_value());
    EXPECT_FALSE(pool.initial_balance.has_value());
    // All eight keys are written in declared order, block_number and initial_balance as null when
    // absent.
    EXPECT_EQ(record::to_json(pool).value(),
              std::string(R"({"address":")") + kAddress +
                  R"(","fee_tier":500,"token0":"WETH","token1":"USDC","decimals0":18,"decimals1":6,)"
                  R"("block_number":null,"initial_balance":null})");
}

TEST(UniswapV3PoolRecord, InitialBalanceAndUnitForms) {
    // The unit is given as a one-key map whose value is null.
    const UniswapV3Pool pool =
        record::from_json<UniswapV3Pool>(
            pool_json(R"(, "block_number": 17000000, "initial_balance": {"unit": {"token1": null}, "amount": "2.50"})"))
            .value();
    EXPECT_EQ(pool.block_number, std::optional<std::uint64_t>(17000000));
    ASSERT_TRUE(pool.initial_balance.has_value());
    EXPECT_EQ(pool.initial_balance->unit, protocols::BalanceUnit::Token1);
    // The balance writes its amount before its unit, and the unit as its plain name.
    EXPECT_EQ(record::to_json(*pool.initial_balance).value(), R"({"amount":"2.50","unit":"token1"})");
    // The balance as a list, the unit by index (a YAML integer key).
    const UniswapV3Pool listed = from_yaml_value("{address: '" + std::string(kAddress) +
                                                 "', fee_tier: 1, token0: A, token1: B, decimals0: 0, decimals1: 0, "
                                                 "initial_balance: ['7', {0: {}}]}")
                                     .value();
    EXPECT_EQ(listed.initial_balance->unit, protocols::BalanceUnit::Token0);
    EXPECT_EQ(listed.initial_balance->amount, num::Decimal::from_i64(7));
}

TEST(UniswapV3PoolRecord, WrittenReadAndWrittenAgainGivesTheSameBytes) {
    // JSON and MessagePack, both named and unnamed, each give identical bytes after a read and a
    // second write.
    const UniswapV3Pool pool =
        record::from_json<UniswapV3Pool>(
            pool_json(R"(, "block_number": 5, "initial_balance": {"amount": "10000000", "unit": "token1"})"))
            .value();
    const std::string json = record::to_json(pool).value();
    EXPECT_EQ(record::to_json(record::from_json<UniswapV3Pool>(json).value()).value(), json);
    for (const bool named : {false, true}) {
        const auto bytes = record::to_msgpack(pool, {.named = named});
        EXPECT_EQ(record::to_msgpack(record::from_msgpack<UniswapV3Pool>(bytes).value(), {.named = named}), bytes);
    }
}

TEST(UniswapV3PoolRecord, SequenceAndIndexedForms) {
    // The list form takes the eight fields by position, in the order the JSON form writes them,
    // with nulls for the two optionals.
    const std::string list = std::string(R"([")") + kAddress + R"(", 3000, "A", "B", 1, 2, null, null])";
    const UniswapV3Pool pool = record::from_json<UniswapV3Pool>(list).value();
    EXPECT_EQ(pool.fee_tier, 3000u);
    EXPECT_EQ(pool.token1.text(), "B");
    // Keys 0 to 5 are the required fields by index. Key 9 is skipped, key 7 is null, and the
    // absent key 6 leaves block_number empty.
    const std::string indexed =
        "{0: '" + std::string(kAddress) + "', 1: 100, 2: A, 3: B, 4: 0, 5: 0, 9: skipped, 7: null}";
    EXPECT_EQ(ok(from_yaml_value(indexed)).fee_tier, 100u);
}

TEST(UniswapV3PoolRecord, Refusals) {
    // In the first case fee_tier is both repeated and out of range, and the duplicate is what gets
    // reported.
    const std::pair<std::string, std::string> cases[] = {
        {pool_json(R"(, "fee_tier": 4294967296)"), "duplicate field `fee_tier`"},
        {R"({"address": "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640", "fee_tier": 4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"address": "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640", "fee_tier": 1, "token0": "A", "token1": "B",
            "decimals0": 256})",
         "invalid value: integer `256`, expected u8"},
        {std::string(R"([")") + kAddress + R"(", 3000, "A", "B", 1, 2, null])",
         "invalid length 7, expected struct UniswapV3Pool with 8 elements"},
        {R"({"fee_tier": 1})", "missing field `address`"},
        {R"("pool")", "invalid type: string \"pool\", expected struct UniswapV3Pool"},
        {pool_json(R"(, "token0": "A/B")"), "duplicate field `token0`"},
        {R"({"address": "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640", "fee_tier": 1, "token0": "A/B"})", "<fails>"},
        {pool_json(R"(, "initial_balance": {"amount": 1})"), "missing field `unit`"},
        {pool_json(R"(, "initial_balance": {"amount": 1, "unit": {"token0": null, "token1": null}})"), "<fails>"},
    };
    for (const auto& [json, message] : cases) {
        const std::string text = failure(json);
        if (message == "<fails>") {
            EXPECT_NE(text, "<ok>") << json;
        } else {
            // Only the start of the error text is compared, so the reader may add more after the
            // expected message.
            EXPECT_EQ(text.substr(0, message.size()), message) << json;
        }
    }
}

}  // namespace
}  // namespace ombrelix::generators
