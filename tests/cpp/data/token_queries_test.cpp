/*
 * Exercises single-token and all-token lookups through the cache layer. A DalvorinClient answers
 * from a cache file when one exists; otherwise it asks the table and writes a file, and each call
 * logs a CALL line with a status. The fixture builds clients over a temporary cache folder with a
 * chosen action, format and optional gRPC endpoint, and statuses() reads the log back so tests can
 * check Write, Read and Mismatch in call order. Three entry points are compared: queries,
 * engine_queries, and the py_query wrappers, which put "Error in <call>:" before the engine's
 * text.
 */
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/cache/cache_file_reader.hpp"
#include "ombrelix/data/cache/cache_file_writer.hpp"
#include "ombrelix/data/cache/cache_mismatch.hpp"
#include "ombrelix/data/cache/prepared_call.hpp"
#include "ombrelix/data/engine_queries/token_queries.hpp"
#include "ombrelix/data/py_query/token_queries.hpp"
#include "ombrelix/data/queries/all_token_info.hpp"
#include "ombrelix/data/queries/token_info.hpp"

namespace ombrelix::data::test {
namespace {

// Each cache file's first line is its call text. The file names are fixed strings that the tests
// look up directly.
constexpr Blockchain kChain = Blockchain::Ethereum;
constexpr const char* kWethCall = "token_info(blockchain = Ethereum, descriptor = WETH)";
constexpr const char* kWethFile = "token_info-31BF97ED37F189F2";
constexpr const char* kAllCall = "all_token_info(blockchain = Ethereum)";
constexpr const char* kAllFile = "all_token_info-27A5F8116E9CD878";

TokenDescriptor descriptor(std::string_view text) { return TokenDescriptor::parse(text).value(); }
core::EthAddr addr(std::string_view text) { return parse_hex_address(text).value(); }

// Clients made here, with their own settings: the process-wide one is the wallet tests' affair.
class TokenQueriesTest : public CacheTest {
protected:
    // with_grpc only decides whether an endpoint is configured. Without one, single-token queries
    // fail with "gRPC configuration missing" unless a cache file answers them.
    DalvorinClient client(CacheAction action = CacheAction::Cache, bool with_grpc = true,
                          CacheFormat format = CacheFormat::MessagePack) const {
        CacheSettings settings;
        settings.cache_dir = dir_.string();
        settings.action = action;
        settings.format = format;
        settings.log_file = log_path();
        DataSource source;
        if (with_grpc) source.grpc = EndpointDescriptor{"http://127.0.0.1:1", std::nullopt, false};
        return DalvorinClient(settings, std::make_shared<const DataSource>(source));
    }
    // The log lives next to the cache folder, as "<folder>.log", not inside it. That is why
    // TearDown removes it itself before the base fixture's teardown.
    std::string log_path() const { return (dir_.parent_path() / (dir_.filename().string() + ".log")).string(); }
    void TearDown() override {
        std::filesystem::remove(log_path());
        CacheTest::TearDown();
    }
    // The " [<status> <path>]" ends of the CALL lines of the call log, in order.
    std::vector<std::string> statuses() const {
        std::vector<std::string> out;
        std::istringstream lines(read_file(log_path()));
        for (std::string line; std::getline(lines, line);) {
            if (line.find(": CALL ") == std::string::npos) continue;
            const auto open = line.rfind(" [");
            // The status is the word after the last " [" up to the next space. "[Read <path>]"
            // gives "Read", and a mismatch gives one token such as "Mismatch(0000ABCD)".
            out.push_back(line.substr(open + 2, line.find(' ', open + 2) - open - 2));
        }
        return out;
    }
};

// Only "0x" plus exactly 40 hex digits, in any letter case, reads as an address, and its text is
// lowercased. A shorter or longer string, an upper-case "0X", or non-hex digits is kept verbatim
// as a symbol. Empty text and any "/" are refused.
TEST(TokenDescriptor, ReadsAddressesAndSymbols) {
    const std::string mixed = "0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48";
    EXPECT_EQ(descriptor(mixed), TokenDescriptor(addr(mixed)));
    EXPECT_EQ(descriptor(mixed).text(), "0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48");
    for (const std::string& symbol : {std::string("WETH"), std::string("1INCH"), mixed.substr(0, 41),
                                      "0X" + mixed.substr(2), mixed + "0", std::string("0xZZ"), std::string("0x")}) {
        const TokenDescriptor read = descriptor(symbol);
        ASSERT_NE(read.symbol(), nullptr) << symbol;
        EXPECT_EQ(read.text(), symbol);
    }
    for (const char* bad : {"", "A/B", "/"})
        EXPECT_EQ(TokenDescriptor::parse(bad).error().message(),
                  "invalid token descriptor: must be an Ethereum address or a valid token symbol");
}

TEST_F(TokenQueriesTest, AnswersFromTheTableBySymbolAndByAddress) {
    const DalvorinClient c = client();
    const TokenInfo weth = queries::token_info(c, kChain, descriptor("WETH")).value().value();
    EXPECT_EQ(weth, (TokenInfo{addr("0xc02aaa39b223fe8d0a0e5c4f27ead9083c756cc2"), "Wrapped Ether", "WETH", 18, true}));
    // Symbol lookup is case-sensitive: "weth" finds nothing, which is a successful nullopt, not an
    // error.
    EXPECT_EQ(queries::token_info(c, kChain, descriptor("weth")).value(), std::nullopt);
    const auto usdc = queries::token_info(c, kChain, descriptor("0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48")).value();
    ASSERT_TRUE(usdc.has_value());
    EXPECT_EQ(usdc->symbol, "USDC");
    EXPECT_EQ(usdc->decimals, 6);
    // ARB's second row: the table keeps the first row of a symbol only.
    EXPECT_EQ(queries::token_info(c, kChain, descriptor("0xaFBeC4D65BC7b116d85107FD05d912491029Bf46")).value(),
              std::nullopt);
    // Run only so the USDC cache file exists for the first-line check below.
    ASSERT_TRUE(queries::token_info(c, kChain, descriptor("USDC")).ok());
    const auto first_line = [](const std::string& file) { return file.substr(0, file.find('\n')); };
    EXPECT_EQ(first_line(read_file(path(kWethFile))), kWethCall);
    EXPECT_EQ(first_line(read_file(path("token_info-1D6F444AC248CC64"))),
              "token_info(blockchain = Ethereum, descriptor = USDC)");
    const std::string by_address = "blockchain = Ethereum, descriptor = 0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48";
    // prepare_call derives the cache path from the argument text, so an address descriptor is
    // keyed on its lowercase form.
    EXPECT_EQ(first_line(read_file(prepare_call(c.cache_settings, "token_info", by_address).cache_path.value())),
              "token_info(" + by_address + ")");
}

// A miss is still cached, as a zero-count entry whose body is JSON null or its one-byte
// MessagePack form. The second call then logs Read instead of asking the table again.
TEST_F(TokenQueriesTest, AnAbsentTokenIsCachedAsNull) {
    for (const CacheFormat format : {CacheFormat::JSON, CacheFormat::MessagePack}) {
        const DalvorinClient c = client(CacheAction::Cache, true, format);
        // A distinct symbol per format gives each run its own call, so each run starts with a
        // Write.
        const std::string symbol = format == CacheFormat::JSON ? "NOSUCHTOKEN1" : "NOSUCHTOKEN2";
        EXPECT_EQ(queries::token_info(c, kChain, descriptor(symbol)).value(), std::nullopt);
        EXPECT_EQ(queries::token_info(c, kChain, descriptor(symbol)).value(), std::nullopt);
        const std::string arguments = "blockchain = Ethereum, descriptor = " + symbol;
        const std::string body =
            format == CacheFormat::JSON ? "4\n__DATA(JSON)__\nnull" : "1\n__DATA(MessagePack)__\n\xc0";
        const std::string file = prepare_call(c.cache_settings, "token_info", arguments).cache_path.value();
        // File layout: the call text, then "count=0, size=<body bytes>", then a format marker
        // line, then the body.
        EXPECT_EQ(read_file(file), "token_info(" + arguments + ")\ncount=0, size=" + body);
    }
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Write", "Read", "Write", "Read"}));
}

// A failed call is still logged as Write. The two failing lookups and the gRPC client's successful
// one each log Write; only the last, answered from that file, logs Read.
TEST_F(TokenQueriesTest, WithoutTheGrpcTableOnlyTheCacheAnswers) {
    const DalvorinClient without = client(CacheAction::Cache, false);
    EXPECT_EQ(py_query_token_info(without, kChain, descriptor("WETH")).error().message(),
              "Error in token_info: Generic error: gRPC configuration missing");
    EXPECT_EQ(engine_queries::token_info(without, kChain, descriptor("WETH")).error().text(),
              "Generic error: gRPC configuration missing");
    // A client with gRPC fills the shared folder, and the client without it then answers from that
    // file.
    ASSERT_TRUE(queries::token_info(client(), kChain, descriptor("WETH")).ok());
    EXPECT_EQ(py_query_token_info(without, kChain, descriptor("WETH")).value()->decimals, 18);
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Write", "Write", "Write", "Read"}));
}

TEST_F(TokenQueriesTest, TheFrameReadsVerifiesAndRefuses) {
    // Plants a WETH entry with decimals changed to 7, so a cache hit and a fresh table answer can
    // be told apart.
    TokenInfo stored = queries::token_info_uncached(*client().data_source, kChain, descriptor("WETH")).value().value();
    stored.decimals = 7;
    write_cache_entry(kWethCall, path(kWethFile), 0, OptionalTokenInfo{stored}, CacheFormat::MessagePack);

    // A hit never reaches the table.
    EXPECT_EQ(queries::token_info(client(CacheAction::Cache), kChain, descriptor("WETH")).value(), stored);

    // Verify recomputes even though a file exists. The earlier Cache hit logs Read, and this call
    // logs one Mismatch entry naming the pair of files that hold the stored and the fresh values.
    const auto fresh = queries::token_info(client(CacheAction::Verify), kChain, descriptor("WETH")).value();
    EXPECT_EQ(fresh->decimals, 18);
    const std::vector<std::string> status = statuses();
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], "Read");
    ASSERT_EQ(status[1].size(), std::string("Mismatch(0000ABCD)").size());
    // substr(9, 8) skips "Mismatch(" and takes the eight hex digits; "Mismatch(0000ABCD)" gives
    // 0xABCD.
    const std::uint32_t number = std::stoul(status[1].substr(9, 8), nullptr, 16);
    const auto [ref, call] = mismatch_paths(path(kWethFile), number);
    EXPECT_EQ(read_cache_entry<OptionalTokenInfo>(kWethCall, ref).value(), stored);
    EXPECT_EQ(read_cache_entry<OptionalTokenInfo>(kWethCall, call).value(), fresh);

    // Read mode never computes. With no USDC file it fails with a reading error naming the path,
    // checked only as a prefix because a system reason follows.
    const auto missing = engine_queries::token_info(client(CacheAction::Read), kChain, descriptor("USDC"));
    EXPECT_EQ(missing.error().text().rfind(
                  "Generic error: Error reading cache file '" + path("token_info-1D6F444AC248CC64") + "': ", 0),
              0u)
        << missing.error().text();
}

TEST_F(TokenQueriesTest, AllTokensComeInOneStableOrder) {
    // all_token_info needs no gRPC endpoint. A client without one and an empty DataSource give the
    // same 2108 rows in the same order.
    const TokenInfoList rows = queries::all_token_info(client(CacheAction::Cache, false), kChain).value();
    EXPECT_EQ(rows.size(), 2108u);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const TokenInfo& t) { return t.verified; }), 406);
    EXPECT_EQ(queries::all_token_info_uncached(DataSource{}).value(), rows);
    EXPECT_EQ(queries::all_token_info(client(CacheAction::Cache, false), kChain).value(), rows);  // from the file
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Write", "Read"}));

    const std::string file = read_file(path(kAllFile));
    const std::size_t first = file.find('\n');
    const std::size_t second = file.find('\n', first + 1);
    const std::size_t third = file.find('\n', second + 1);
    EXPECT_EQ(file.substr(0, first), kAllCall);
    // The size on the second line is the byte length of everything after the third newline, which
    // is the body after the format marker.
    EXPECT_EQ(file.substr(first + 1, second - first - 1), "count=0, size=" + std::to_string(file.size() - third - 1));

    // With the file gone, Read mode fails instead of rebuilding it.
    std::filesystem::remove(path(kAllFile));
    const auto missing = py_query_all_token_info(client(CacheAction::Read), kChain);
    EXPECT_EQ(missing.error().message().rfind("Error in all_token_info: Generic error: Error reading cache file", 0),
              0u);
}

}  // namespace
}  // namespace ombrelix::data::test
