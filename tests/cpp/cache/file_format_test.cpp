/*
 * Checks the cache file layout: the call text, then "count=0, size=N" with N the body's byte
 * count, then "__DATA(format)__", then a MessagePack or indented JSON body. Tests cover the
 * writer's exact bytes, that it leaves an existing file and no temporary behind, and the Error
 * events for open failures. They also cover the reader's error texts, what it tolerates, round
 * trips of every result type in both formats, and the JSON form of pool calls and lp_amount.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "data/row_bytes.hpp"
#include "ombrelix/data/cache/cache_body.hpp"
#include "ombrelix/data/cache/cache_file_reader.hpp"
#include "ombrelix/data/cache/cache_file_writer.hpp"

namespace ombrelix::data::test {
namespace {

// The reader compares a file's first line with this text, so every write and read here uses it.
constexpr const char* kCall = "blocks_by_number(blockchain = Ethereum, begin = 300, end = Some(300))";

class CacheFileTest : public CacheTest {
protected:
    // The old file is removed first because the writer leaves any existing file untouched.
    template <class T>
    std::string written(const T& value, CacheFormat format) {
        const std::string p = path("entry");
        std::filesystem::remove(p);
        write_cache_entry(kCall, p, 0, value, format);
        return read_file(p);
    }
    // A successful read returns "(read)", so a case that parses unexpectedly fails with a readable
    // value.
    template <class T>
    std::string read_error(const std::string& content) {
        write_file(path("f"), content);
        auto read = read_cache_entry<T>(kCall, path("f"));
        return read.ok() ? "(read)" : read.error().message();
    }
};

// size is the byte length of the body that follows the third line.
std::string header(std::size_t size, const char* format) {
    return std::string(kCall) + "\ncount=0, size=" + std::to_string(size) + "\n__DATA(" + format + ")__\n";
}
// What follows the third line.
std::string body_of(const std::string& file) {
    // Assumes the file has at least three newlines.
    std::size_t at = 0;
    for (int line = 0; line < 3; ++line) at = file.find('\n', at) + 1;
    return file.substr(at);
}
std::string bytes(std::string_view hex) {
    const auto b = hex_bytes(hex);
    return std::string(b.begin(), b.end());
}

// Size 26 is the 6 listed bytes plus the 20-character timestamp. JSON is indented by two spaces
// with no final newline, and size is its exact length.
TEST_F(CacheFileTest, WritesTheBlock300File) {
    const BlockInfoList one{{300, utc("2024-01-01T00:00:00Z")}};
    EXPECT_EQ(written(one, CacheFormat::MessagePack),
              header(26, "MessagePack") + bytes("91 92 cd 01 2c b4") + "2024-01-01T00:00:00Z");
    const std::string json = "[\n  {\n    \"number\": 300,\n    \"timestamp\": \"2024-01-01T00:00:00Z\"\n  }\n]";
    EXPECT_EQ(written(one, CacheFormat::JSON), header(json.size(), "JSON") + json);
    EXPECT_EQ(files(), std::vector<std::string>{"entry"});  // no temporary left behind
    EXPECT_TRUE(events().empty());
}

// An absent optional is "null" (size 4), while a present empty list is "[]". In MessagePack the
// array header is one byte up to 15 elements and three bytes at 16.
TEST_F(CacheFileTest, BodiesOfEmptyAbsentAndLongResults) {
    EXPECT_EQ(written(BlockInfoList{}, CacheFormat::MessagePack), header(1, "MessagePack") + bytes("90"));
    EXPECT_EQ(written(BlockInfoList{}, CacheFormat::JSON), header(2, "JSON") + "[]");
    EXPECT_EQ(written(OptionalPoolInfo{}, CacheFormat::MessagePack), header(1, "MessagePack") + bytes("c0"));
    EXPECT_EQ(written(OptionalExchangeRateList{}, CacheFormat::JSON), header(4, "JSON") + "null");
    EXPECT_EQ(written(OptionalExchangeRateList{std::vector<UniswapV3PoolExchangeRateRowData>{}}, CacheFormat::JSON),
              header(2, "JSON") + "[]");
    EXPECT_EQ(body_of(written(blocks(1, 15), CacheFormat::MessagePack)).substr(0, 1), bytes("9f"));
    EXPECT_EQ(body_of(written(blocks(1, 16), CacheFormat::MessagePack)).substr(0, 3), bytes("dc 00 10"));
}

// Any existing file is kept and nothing is logged, whether it is not a cache file, a truncated one
// or an empty one.
TEST_F(CacheFileTest, AFilePresentStaysByteForByte) {
    for (const std::string& present : {std::string("not a cache file"), header(3, "JSON") + "[", std::string()}) {
        write_file(path("entry"), present);
        write_cache_entry(kCall, path("entry"), 0, blocks(1, 2), CacheFormat::JSON);
        EXPECT_EQ(read_file(path("entry")), present);
    }
    EXPECT_TRUE(events().empty());
}

// Open failures are logged as Error events with the error kind. The missing folder is not created,
// so only "plain" stays in the folder.
TEST_F(CacheFileTest, OpenFailuresAreLoggedWithTheirKind) {
    write_cache_entry(kCall, path("missing/entry"), 0, blocks(1, 1), CacheFormat::MessagePack);
    write_file(path("plain"), "x");
    write_cache_entry(kCall, path("plain/entry"), 0, blocks(1, 1), CacheFormat::MessagePack);
    EXPECT_EQ(
        messages(log::Level::Error),
        (std::vector<std::string>{
            std::string("Error opening file for ") + kCall + " in '" + path("missing/entry") + "': entity not found",
            std::string("Error opening file for ") + kCall + " in '" + path("plain/entry") + "': not a directory"}));
    EXPECT_EQ(files(), std::vector<std::string>{"plain"});
}

TEST_F(CacheFileTest, ReaderErrors) {
    using L = BlockInfoList;
    const std::string json_head = std::string(kCall) + "\ncount=0, size=2\n";
    const auto packed = encode_msgpack_body(blocks(1, 2));
    // The two-element MessagePack body without its first byte: the elements without the list
    // header.
    const std::string two_records(packed.begin() + 1, packed.end());
    struct Case {
        std::string content;
        std::string error;
    };
    // Header lines must end in "\n". With CRLF the "\r" stays in the first line, so the call
    // differs. The format name is case-sensitive. Without a size line, "__DATA(JSON)__" is taken
    // as the second line and "[" fails as the delimiter.
    const std::vector<Case> cases = {
        {"", "Invalid header from cache file"},
        {kCall, "Invalid header from cache file"},
        {std::string(kCall) + "\xff\n", "Invalid header from cache file"},
        {"other_call()\ncount=0, size=2\n__DATA(JSON)__\n[]", "Inconsistent function call from cache file"},
        {std::string(kCall) + "\r\ncount=0, size=2\r\n__DATA(JSON)__\r\n[]",
         "Inconsistent function call from cache file"},
        {json_head + "__DATA(JSON)__", "Invalid header from cache file"},
        {json_head + "__DATA(JSON)__\n", "EOF while parsing a value at line 1 column 0"},
        {json_head + "__DATA(MessagePack)__\n", "IO error while reading marker: failed to fill whole buffer"},
        {std::string(kCall) + "\n__DATA(JSON)__\n[\n  {\n", "Invalid DATA delimiter"},
        {json_head + "__DATA(json)__\n[]", "Invalid DATA format: Matching variant not found"},
        {json_head + "__DATA()__\n[]", "Invalid DATA format: Matching variant not found"},
        {json_head + "__DATA(JSON)_\n[]", "Invalid DATA delimiter"},
        {json_head + "__DATA(\n[]", "Invalid DATA delimiter"},
        {json_head + "__DATA(JSON)__\n[]x", "trailing characters at line 1 column 3"},
        {json_head + "__DATA(MessagePack)__\n" + bytes("80"), "invalid type: map, expected a sequence"},
        {json_head + "__DATA(MessagePack)__\n" + bytes("91 92 01"),
         "IO error while reading marker: failed to fill whole buffer"},
        // 4,294,967,295 declared elements, two present: no large reservation, the data runs out.
        {json_head + "__DATA(MessagePack)__\n" + bytes("dd ff ff ff ff") + two_records,
         "IO error while reading marker: failed to fill whole buffer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(read_error<L>(c.content), c.error);
    }
    // Only the failure to open names the path. Opening a directory succeeds, and the later read
    // error carries just the OS text.
    EXPECT_EQ(read_cache_entry<L>(kCall, path("none")).error().message(),
              "Error reading cache file '" + path("none") + "': No such file or directory (os error 2)");
    EXPECT_EQ(read_cache_entry<L>(kCall, dir_.string()).error().message(), "Is a directory (os error 21)");
}

// Any second line is accepted and bytes after the MessagePack value are ignored. JSON may have
// surrounding whitespace, keys in any order and an offset time that names the same instant. An
// empty list reads from either encoding shown, and nil reads as an absent optional.
TEST_F(CacheFileTest, ReaderEdgesThatRead) {
    const std::string head = std::string(kCall) + "\n\n";  // any second line, an empty one included
    const BlockInfoList one{{300, utc("2024-01-01T00:00:00Z")}};
    write_file(path("f"), head + "__DATA(MessagePack)__\n" + bytes("91 92 cd 01 2c b4") + "2024-01-01T00:00:00Z" +
                              "trailing bytes are not looked at");
    EXPECT_EQ(read_cache_entry<BlockInfoList>(kCall, path("f")).value(), one);
    write_file(path("f"),
               head + "__DATA(JSON)__\n \t[{\"timestamp\": \"2024-01-01T02:00:00+02:00\", \"number\": 300}]\r\n ");
    EXPECT_EQ(read_cache_entry<BlockInfoList>(kCall, path("f")).value(), one);
    for (const std::string& empty_list : {bytes("90"), bytes("c4 00")}) {
        write_file(path("f"), head + "__DATA(MessagePack)__\n" + empty_list);
        EXPECT_EQ(read_cache_entry<BlockInfoList>(kCall, path("f")).value(), BlockInfoList{});
    }
    write_file(path("f"), head + "__DATA(MessagePack)__\n" + bytes("c0"));
    EXPECT_EQ(read_cache_entry<OptionalBlockInfo>(kCall, path("f")).value(), std::nullopt);
    write_file(path("f"), head + "__DATA(JSON)__\nnull");
    EXPECT_EQ(read_cache_entry<OptionalExchangeRateList>(kCall, path("f")).value(), std::nullopt);
}

// Values include extremes such as the largest 128-bit unsigned lp_amount, ticks of ±887272, 1e-7
// and a null token_id, so each type must survive both encoders.
TEST_F(CacheFileTest, EveryResultTypeReadsBackFromBothFormats) {
    const auto addr = [](std::uint8_t b) {
        core::EthAddr a;
        a.bytes.fill(b);
        return a;
    };
    record::Value data = record::Value::map();
    data.push_entry(record::Value::str("recipient"), record::Value::str("0xab"));
    data.push_entry(record::Value::str("amount"), record::Value::integer(-5));
    // The file is removed before each write because the writer would otherwise keep the first
    // format's file.
    const auto check = [&](const auto& value) {
        for (CacheFormat format : {CacheFormat::MessagePack, CacheFormat::JSON}) {
            const std::string p = path("all");
            std::filesystem::remove(p);
            write_cache_entry(kCall, p, 0, value, format);
            auto back = read_cache_entry<std::decay_t<decltype(value)>>(kCall, p);
            ASSERT_TRUE(back.ok()) << back.error().message();
            EXPECT_EQ(*back, value);
        }
    };
    const auto t = utc("2021-05-05T10:00:00.001Z");
    check(blocks(17'000'000, 3));
    check(OptionalBlockInfo{BlockInfo{1, t}});
    check(OptionalTokenInfo{TokenInfo{addr(0xab), std::nullopt, "USDC", 6, true}});
    check(TokenInfoList{{addr(1), "Wrapped Ether", "WETH", 18, true}, {addr(2), std::nullopt, std::nullopt, 0, false}});
    check(OptionalPoolInfo{UniswapV3PoolInfo{addr(1), addr(2), "A", std::nullopt, 6, 18, t, {12'376'729}, 3000, -1}});
    check(TokenPairPoolsList{{addr(3), t, addr(1), "A", 6, addr(2), std::nullopt, 18, 500, t, 1.5e9, 0.1, -0.0}});
    check(OptionalExchangeRateList{{{t, 5, 1234.5678}, {t, 6, 1e-7}}});
    check(LiquidityPositionsList{{std::nullopt, addr(4), -887272, 887272, ~static_cast<unsigned __int128>(0)},
                                 {7, addr(5), -10, 10, 0}});
    check(PoolCallsList{{t, 12, 3, "swap", addr(6), data}, {t, 13, 0, "burn", addr(7), record::Value::map()}});
}

// The indented body nests the data map one level deeper and writes an empty map as "{}". The
// compact form has no newline at all.
TEST_F(CacheFileTest, JsonBodyOfPoolCallsAndLiquidityAmounts) {
    record::Value data = record::Value::map();
    data.push_entry(record::Value::str("zeroForOne"), record::Value::boolean(true));
    data.push_entry(record::Value::str("amount"), record::Value::str("0x10"));
    const PoolCallsList rows{{utc("2024-01-01T00:00:00Z"), 1, 0, "swap", core::EthAddr{}, data},
                             {utc("2024-01-01T00:00:00Z"), 2, 0, "burn", core::EthAddr{}, record::Value::map()}};
    const std::string body = encode_json_body(rows).value();
    EXPECT_NE(body.find("\n    \"data\": {\n      \"zeroForOne\": true,\n      \"amount\": \"0x10\"\n    }\n"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("\n    \"data\": {}\n"), std::string::npos) << body;
    EXPECT_EQ(encode_json_compact(rows).value().find('\n'), std::string::npos);

    // lp_amount is written as "0x" hex and read from hex, from a JSON integer of any size and from decimal text.
    const std::string owner = "\"owner\": \"0x" + std::string(40, '0') + "\"";
    // Decodes one position with the given lp_amount and returns the compact re-encoding from
    // "lp_amount" on, or the decode error text.
    const auto amount_of = [&](const std::string& amount) -> std::string {
        auto positions = decode_json_body<LiquidityPositionsList>(
            "[{\"token_id\": null, " + owner + ", \"tick_lower\": -1, \"tick_upper\": 1, \"lp_amount\": " + amount +
            "}]");
        if (!positions) return positions.error().text();
        return encode_json_compact(*positions)
            .value()
            .substr(encode_json_compact(*positions).value().find("lp_amount"));
    };
    // 2^128 − 1 as a JSON integer becomes 32 hex f digits. One more overflows to "invalid value",
    // decimal text "255" becomes 0xff, and 1.5 is refused as the wrong type.
    EXPECT_EQ(amount_of("340282366920938463463374607431768211455"),
              "lp_amount\":\"0xffffffffffffffffffffffffffffffff\"}]");
    EXPECT_EQ(amount_of("\"255\""), "lp_amount\":\"0xff\"}]");
    EXPECT_EQ(amount_of("\"0x0\""), "lp_amount\":\"0x0\"}]");
    EXPECT_EQ(amount_of("340282366920938463463374607431768211456").substr(0, 16), "invalid value: f");
    EXPECT_EQ(amount_of("1.5").substr(0, 15), "invalid type: f");
}

}  // namespace
}  // namespace ombrelix::data::test
