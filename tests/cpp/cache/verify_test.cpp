/*
 * Checks cache verification. check_cache_mismatch compares a reference value with a fresh one.
 * When they differ, it returns a number and writes both values beside the cache path as mismatch
 * files; equal values give nullopt and no file. mismatch_paths gives the (reference, fresh) pair
 * of names for a number. write_mismatch_files writes both as ordinary JSON cache entries that
 * read_cache_entry can load back.
 */
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/cache/cache_body.hpp"
#include "ombrelix/data/cache/cache_file_reader.hpp"
#include "ombrelix/data/cache/cache_file_writer.hpp"
#include "ombrelix/data/cache/cache_mismatch.hpp"

namespace ombrelix::data::test {
namespace {

constexpr const char* kCall = "uniswap_v3_pool_info(contract = 0x8ad599c3a0ff1de082011efddc58f1908eb6e6d8)";

class VerifyTest : public CacheTest {};

// Pool info in which only the fee varies, so pool(500) and pool(3000) differ in one field.
UniswapV3PoolInfo pool(std::uint32_t fee) {
    return {core::EthAddr{}, core::EthAddr{}, "USDC", "WETH", 6, 18, utc("2021-05-05T10:00:00Z"), {1}, fee, 60};
}

TEST_F(VerifyTest, EqualResultsWriteNothing) {
    EXPECT_EQ(check_cache_mismatch(kCall, path("c"), OptionalPoolInfo{pool(3000)}, OptionalPoolInfo{pool(3000)}),
              std::nullopt);
    // Two empty optionals are equal too.
    EXPECT_EQ(check_cache_mismatch(kCall, path("c"), OptionalPoolInfo{}, OptionalPoolInfo{}), std::nullopt);
    // Nothing was written for either comparison.
    EXPECT_TRUE(files().empty());
}

TEST_F(VerifyTest, MismatchFilesAreCacheFilesOfBothValues) {
    const std::string cache = path("uniswap_v3_pool_info-0011223344556677");
    // 43981 is 0xABCD, so the tag is mismatch_0000ABCD, eight upper-case hex digits. The first
    // value, the reference, goes to .ref.json and the fresh one to .call.json.
    write_mismatch_files(kCall, cache, 43981, OptionalPoolInfo{}, OptionalPoolInfo{pool(500)});
    EXPECT_EQ(files(), (std::vector<std::string>{"uniswap_v3_pool_info-0011223344556677.mismatch_0000ABCD.call.json",
                                                 "uniswap_v3_pool_info-0011223344556677.mismatch_0000ABCD.ref.json"}));
    const auto [ref, fresh] = mismatch_paths(cache, 43981);
    // Each file holds the call line, then a count=0, size= line giving the body's length in bytes
    // (4 for null), then the __DATA(JSON)__ marker, then the body.
    EXPECT_EQ(read_file(ref), std::string(kCall) + "\ncount=0, size=4\n__DATA(JSON)__\nnull");
    const std::string body = encode_json_body(OptionalPoolInfo{pool(500)}).value();
    EXPECT_EQ(read_file(fresh),
              std::string(kCall) + "\ncount=0, size=" + std::to_string(body.size()) + "\n__DATA(JSON)__\n" + body);
    // Both files read back as ordinary cache entries of the call.
    EXPECT_EQ(read_cache_entry<OptionalPoolInfo>(kCall, fresh).value(), pool(500));
    EXPECT_EQ(read_cache_entry<OptionalPoolInfo>(kCall, ref).value(), std::nullopt);
}

// A pool call's arguments read from MessagePack may have keys that are not text: JSON cannot hold them, so
// no JSON file is written, and verification compares their MessagePack.
TEST_F(VerifyTest, ArgumentsWithKeysThatAreNotTextAreComparedButNotWrittenAsJson) {
    const auto calls = [](std::uint64_t key) {
        UniswapV3PoolCallsRowData row;
        row.data.push_entry(record::Value::seq({record::Value::u64(key)}), record::Value::u64(1));
        return PoolCallsList{row};
    };
    // The value has a map key that is a sequence, which compact JSON cannot encode.
    EXPECT_EQ(encode_json_compact(calls(1)).error().text(), "key must be a string");
    EXPECT_EQ(check_cache_mismatch("uniswap_v3_pool_calls", path("c"), calls(1), calls(1)), std::nullopt);
    // The difference is still found and numbered, but with no JSON to write, no file appears.
    const auto number = check_cache_mismatch("uniswap_v3_pool_calls", path("c"), calls(1), calls(2));
    ASSERT_TRUE(number.has_value());
    EXPECT_TRUE(files().empty());
}

TEST_F(VerifyTest, ADifferenceDrawsANumberAndKeepsBoth) {
    const std::string cache = path("c");
    const auto number = check_cache_mismatch(kCall, cache, OptionalPoolInfo{}, OptionalPoolInfo{pool(500)});
    ASSERT_TRUE(number.has_value());
    const auto [ref, fresh] = mismatch_paths(cache, *number);
    EXPECT_EQ(read_cache_entry<OptionalPoolInfo>(kCall, ref).value(), std::nullopt);
    EXPECT_EQ(read_cache_entry<OptionalPoolInfo>(kCall, fresh).value(), pool(500));
    std::set<std::uint32_t> drawn;
    for (int i = 0; i < 8; ++i) drawn.insert(draw_mismatch_number());
    // Eight draws yielding at least seven distinct numbers show that the number varies between
    // calls, while allowing one repeat.
    EXPECT_GT(drawn.size(), 6u);
}

TEST_F(VerifyTest, ATakenNameStaysAndTheNumberIsStillGiven) {
    const auto [ref, fresh] = mismatch_paths(path("c"), 7);
    write_file(ref, "someone else's");
    // The reference name is already taken, so that file keeps its content; the fresh file is still
    // written, and nothing is logged.
    write_mismatch_files(kCall, path("c"), 7, OptionalPoolInfo{pool(1)}, OptionalPoolInfo{pool(2)});
    EXPECT_EQ(read_file(ref), "someone else's");
    EXPECT_EQ(read_cache_entry<OptionalPoolInfo>(kCall, fresh).value(), pool(2));
    EXPECT_TRUE(events().empty());
}

TEST_F(VerifyTest, MismatchPathsJoinTheTagToAnExtension) {
    EXPECT_EQ(mismatch_paths("/c/blocks-00AA", 1).first, "/c/blocks-00AA.mismatch_00000001.ref.json");
    EXPECT_EQ(mismatch_paths("/c/blocks-00AA", 1).second, "/c/blocks-00AA.mismatch_00000001.call.json");
    // The tag joins an existing extension with no dot between them, so x.bin becomes
    // x.binmismatch_FFFFFFFF. A name with no extension, including one starting with a dot such as
    // .hidden, gets a dot before mismatch_. 0xFFFFFFFF shows that the largest number still takes
    // eight digits.
    EXPECT_EQ(mismatch_paths("/c.d/x.bin", 0xFFFFFFFF).first, "/c.d/x.binmismatch_FFFFFFFF.ref.json");
    EXPECT_EQ(mismatch_paths("/c/.hidden", 2).second, "/c/.hidden.mismatch_00000002.call.json");
}

TEST_F(VerifyTest, TheComparisonIsOnCompactJson) {
    const auto t = utc("2024-01-01T00:00:00Z");
    const auto rates = [&](double a) { return OptionalExchangeRateList{{{t, 1, a}}}; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The compared text keeps the sign of zero, so 0.0 and -0.0 differ.
    EXPECT_NE(verification_text(rates(0.0)), verification_text(rates(-0.0)));
    // NaN and infinity give the same text, so a change between them is not a mismatch.
    EXPECT_EQ(verification_text(rates(nan)), verification_text(rates(inf)));
    EXPECT_EQ(verification_text(rates(1.5)),
              "[{\"timestamp\":\"2024-01-01T00:00:00Z\",\"block_number\":1,\"exchange_rate\":1.5}]");

    record::Value ab = record::Value::map();
    ab.push_entry(record::Value::str("a"), record::Value::integer(1));
    ab.push_entry(record::Value::str("b"), record::Value::integer(2));
    record::Value ba = record::Value::map();
    ba.push_entry(record::Value::str("b"), record::Value::integer(2));
    ba.push_entry(record::Value::str("a"), record::Value::integer(1));
    // Map entries keep their insertion order in the text, so the same pairs in another order count
    // as different.
    EXPECT_NE(verification_text(PoolCallsList{{t, 1, 0, "mint", {}, ab}}),
              verification_text(PoolCallsList{{t, 1, 0, "mint", {}, ba}}));
}

TEST_F(VerifyTest, AReferenceFromMessagePackEqualToTheFreshValueAgrees) {
    write_cache_entry(kCall, path("c"), 0, OptionalPoolInfo{pool(3000)}, CacheFormat::MessagePack);
    const auto reference = read_cache_entry<OptionalPoolInfo>(kCall, path("c")).value();
    // A reference decoded from MessagePack equals the same value built fresh, so a round trip
    // through the cache alone causes no mismatch.
    EXPECT_EQ(check_cache_mismatch(kCall, path("c"), reference, OptionalPoolInfo{pool(3000)}), std::nullopt);
}

TEST_F(VerifyTest, TokenPairRowsAreComparedWithoutTheirEvaluationTime) {
    const auto row = [&](const char* evaluated, double tvl) {
        return UniswapV3TokenPairPoolsRowData{
            {}, utc("2021-05-05T10:00:00Z"), {}, "USDC", 6, {}, "WETH", 18, 500, utc(evaluated), tvl, 1.0, 2.0};
    };
    const TokenPairPoolsList before{row("2024-01-01T00:00:00Z", 10.0)};
    // Rows that differ only in their evaluation time compare equal.
    EXPECT_EQ(check_cache_mismatch(kCall, path("c"), before, TokenPairPoolsList{row("2024-06-01T00:00:00Z", 10.0)}),
              std::nullopt);
    const TokenPairPoolsList changed{row("2024-06-01T00:00:00Z", 11.0)};
    // A change in tvl, here from 10.0 to 11.0, is a mismatch.
    const auto number = check_cache_mismatch(kCall, path("c"), before, changed);
    ASSERT_TRUE(number.has_value());
    // The files keep whole rows.
    EXPECT_EQ(read_cache_entry<TokenPairPoolsList>(kCall, mismatch_paths(path("c"), *number).second).value(), changed);
}

}  // namespace
}  // namespace ombrelix::data::test
