// A pool's recorded calls through the call cache against the loopback data service: the four kinds with
// their arguments in the pool interface's order, each at its block's time, the argument rules, and the body.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "data/history_fixture.hpp"
#include "data/row_bytes.hpp"
#include "ombrelix/data/py_query/history_queries.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_calls.hpp"

namespace ombrelix::data::test {
namespace {

constexpr const char* kPool = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";

// word gives a value as a 32-byte ABI word in hex. address_word pads 20 bytes of one repeated
// value with 12 leading zero bytes.
std::string word(std::int64_t v) { return abi_word_hex(v); }
std::string address_word(std::uint8_t byte) { return repeat("00", 12) + repeat(fmt::format("{:02x}", byte), 20); }

// Calls of the reference scenarios, for the recipient 0x77...: mint, swap, burn and collect with their empty
// callback data where they take one.
const std::string kMint =
    "3c8a7d8d" + address_word(0x77) + word(887040) + word(887270) + word(14828827896) + word(0xa0) + word(0);
// Like kMint, each input is a four-byte selector followed by 32-byte words. Mint and swap have
// five head words, so the offset of the callback data is 5 × 32 = 160 = 0xa0, followed by its zero
// length. Burn takes three words and collect five.
const std::string kSwap =
    "128acb08" + address_word(0x77) + word(1) + word(-25549490672756) + word(4295128740) + word(0xa0) + word(0);
const std::string kBurn = "a34123a7" + word(-192590) + word(-189990) + word(0);
const std::string kCollect = "4f1eb3d8" + address_word(0x77) + word(887040) + word(887270) + word(0) + word(0);

// Builds one trace message from a block, a fixed tx_index of 2, a sender of 0x55 bytes and the
// input. extra is spliced into fields as further JSON members.
std::string trace(std::uint64_t block, const std::string& input, const std::string& extra = "") {
    return R"({"fields": {"block_number": )" + std::to_string(block) + R"(, "tx_index": 2, "address_from": ")" +
           repeat("55", 20) + R"(", "input": ")" + input + "\"" + extra + "}}";
}

class PoolCallsTest : public HistoryTest {
protected:
    Result<PoolCallsList, Error> calls(const DalvorinClient& c, const core::BlockNumberOrTimestamp& begin,
                                       const std::optional<core::BlockNumberOrTimestamp>& end,
                                       std::optional<std::uint32_t> limit = std::nullopt,
                                       std::optional<std::uint32_t> offset = std::nullopt) {
        // limit and offset default to absent, which the argument rules require for a block-number
        // range.
        return queries::uniswap_v3_pool_calls(c, asset(kPool), begin, end, limit, offset);
    }
};

const core::BlockNumber b100{100};
const core::BlockNumber b200{200};

TEST_F(PoolCallsTest, EachKindWithItsArgumentsAtItsBlocksTime) {
    // Six traces are scripted, but the "00" input at 102 and the burn at block 0 give no row. Four
    // rows come back, at blocks 100, 101, 150 and 200.
    data_service().script("GetTraces", R"({"messages": [)" + trace(100, kMint) + ", " + trace(101, kSwap) + ", " +
                                           trace(102, "00", R"(, "error": "")") + ", " + trace(0, kBurn) + ", " +
                                           trace(150, kBurn) + ", " + trace(200, kCollect) + "]}");
    script_blocks(100, 101);
    const PoolCallsList rows = calls(client(), b100, b200).value();
    ASSERT_EQ(rows.size(), 4u);
    const std::string recipient = R"("recipient":"0x)" + repeat("77", 20) + R"(")";
    const struct {
        std::uint64_t block;
        const char* name;
        std::string data;
    } expected[] = {
        {100, "Mint", "{" + recipient + R"(,"tickLower":"887040","tickUpper":"887270","amount":"14828827896"})"},
        {101, "Swap",
         "{" + recipient +
             R"(,"zeroForOne":true,"amountSpecified":"-25549490672756","sqrtPriceLimitX96":"4295128740"})"},
        {150, "Burn", R"({"tickLower":"-192590","tickUpper":"-189990","amount":"0"})"},
        {200, "Collect",
         "{" + recipient +
             R"(,"tickLower":"887040","tickUpper":"887270","amount0Requested":"0","amount1Requested":"0"})"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].block_number, expected[i].block);
        EXPECT_EQ(rows[i].call_name, expected[i].name);
        // Arguments come out in the call's parameter order as decimal strings, with zeroForOne as
        // a boolean.
        EXPECT_EQ(record::to_json(rows[i].data).value(), expected[i].data);
        EXPECT_EQ(rows[i].timestamp, block_time(expected[i].block));
    }
    // The block fetch is the second request and spans the whole queried range, not only the blocks
    // that have rows.
    EXPECT_EQ(requests().at(1), R"(GetBlocksByNumber {"start_block":100,"end_block":200})");
    EXPECT_EQ(call_texts(),
              std::vector<std::string>{
                  "uniswap_v3_pool_calls(contract = Asset { address: " + std::string(kPool) +
                  " }, begin = BlockNumber(100), end = Some(BlockNumber(200)), limit = None, offset = None)"});

    data_service().reset();  // the file answers
    EXPECT_EQ(calls(client(), b100, b200).value(), rows);
    // The repeat is answered from the cache file the first call wrote, so the service sees no
    // request.
    EXPECT_TRUE(requests().empty());
}

TEST_F(PoolCallsTest, ArgumentRulesInTheirOrderAfterTheDataSource) {
    const record::UtcDateTime t{1'700'000'000, 0};
    // With an empty configuration, the data source error comes before the limit rule could refuse
    // the call.
    EXPECT_EQ(calls(client(CacheAction::Cache, ""), b100, b200, 5).error().message(), "gRPC configuration missing");
    struct Case {
        core::BlockNumberOrTimestamp begin;
        std::optional<core::BlockNumberOrTimestamp> end;
        std::optional<std::uint32_t> limit, offset;
        const char* text;
    };
    // The first case gives both limit and offset but names only limit, so limit is checked first.
    // A timestamp begin is refused, and a block-number begin needs a block-number end.
    for (const Case& c : {Case{b100, b200, 5, 6, "Limit must not be provided"},
                          Case{t, std::nullopt, std::nullopt, 6, "Offset must not be provided"},
                          Case{t, b200, std::nullopt, std::nullopt, "Begin block number must be provided"},
                          Case{b100, std::nullopt, std::nullopt, std::nullopt, "End timestamp must be provided"},
                          Case{b100, t, std::nullopt, std::nullopt, "End block number must be provided"}})
        EXPECT_EQ(calls(client(), c.begin, c.end, c.limit, c.offset).error().message(), c.text);
    // No refused call reaches the data service.
    EXPECT_TRUE(requests().empty());
    // Refused calls are fetched again every time and leave no cache file.
    EXPECT_EQ(files(), std::vector<std::string>{"calls.log"});
    for (const std::string& line : log_lines()) EXPECT_NE(line.find("Write"), std::string::npos) << line;
    // Under Read the cache file is all there is: a call the rules refuse fails for want of it.
    EXPECT_NE(calls(client(CacheAction::Read), b100, std::nullopt).error().message(), "End timestamp must be provided");
}

TEST_F(PoolCallsTest, NoRowsWithoutBlocksAndFailuresWithoutRows) {
    data_service().script("GetTraces", R"({"messages": [)" + trace(100, kBurn) + "]}");
    script_blocks(101, 5);
    // Block 100 has no scripted time, so the query fails rather than return a row without a
    // timestamp.
    EXPECT_EQ(calls(client(CacheAction::Write), b100, b200).error().message(), "No block time for block 100");
    data_service().script("GetTraces",
                          R"({"messages": [)" + trace(100, kBurn) + R"(], "status": {"code": 14, "message": "gone"}})");
    EXPECT_EQ(calls(client(CacheAction::Write), b100, b200).error().message(),
              "status: 'The service is currently unavailable', self: \"gone\"");
    // Neither failure leaves a cache file behind.
    EXPECT_EQ(files(), std::vector<std::string>{"calls.log"});

    data_service().reset();
    // Nothing is scripted after the reset, so no traces come back.
    EXPECT_TRUE(calls(client(), b100, b200).value().empty());
    EXPECT_EQ(requests().size(), 1u) << "no block fetch without rows";
}

TEST_F(PoolCallsTest, TheBodyNamesTheQueryBeforeItsOwnMessage) {
    const auto body = py_query_uniswap_v3_pool_calls(client(CacheAction::Cache, ""), asset(kPool), b100, b200,
                                                     std::nullopt, std::nullopt);
    // The body prefixes the query's name to the error text and attaches no causes.
    EXPECT_EQ(body.error().message(), "Error in uniswap_v3_pool_calls: gRPC configuration missing");
    EXPECT_TRUE(body.error().causes().empty());
}

}  // namespace
}  // namespace ombrelix::data::test
