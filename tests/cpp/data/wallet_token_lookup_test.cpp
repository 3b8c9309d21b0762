/*
 * Checks token metadata as the wallet sees it. fetch_token_metadata asks a WalletTokenLookup,
 * which takes its data source, cache folder and call log from the environment. When the lookup
 * fails, it falls back to known defaults, and a symbol with no default is reported as unknown.
 * Three situations are covered: no configuration, a configuration with a "grpc" table, and one
 * without it whose cache an earlier client filled. use_environment must run before a test's first
 * lookup.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/queries/token_info.hpp"
#include "ombrelix/data/wallet_token_lookup.hpp"
#include "ombrelix/simulator/fetch_token_metadata.hpp"

namespace ombrelix::data::test {
namespace {

// The process-wide client is built on the first lookup and kept: each suite below sets up its environment
// first and runs as a ctest entry of its own (tests/cpp/data/test_deps.cmake).

core::TokenSymbol token(std::string_view text) { return core::TokenSymbol::create(text).value(); }

// A folder holding a data-source file (with or without its "grpc" table), a cache folder and a call log,
// named to the process through DALVORIN_CONFIG, DALVORIN_CACHE_DIR and DALVORIN_LOG.
class WalletLookupTest : public CacheTest {
protected:
    // Writes a data-source file holding either a "grpc" table or only an "eth-rpc" one, both at
    // the same local URL. It then points the three variables at that file, the cache folder and
    // the log file.
    void use_environment(bool with_grpc) {
        std::filesystem::create_directory(cache_dir());
        const std::string config = path("data_source.toml");
        std::ofstream(config) << (with_grpc ? "[grpc]\nurl = \"http://127.0.0.1:1\"\n"
                                            : "[eth-rpc]\nurl = \"http://127.0.0.1:1\"\n");
        env_.set("DALVORIN_CONFIG", config);
        env_.set("DALVORIN_CACHE_DIR", cache_dir());
        env_.set("DALVORIN_LOG", path("calls.log"));
    }
    std::string cache_dir() const { return path("cache"); }
    std::string cache_file(const std::string& name) const { return cache_dir() + "/" + name; }
    std::string log() const { return read_file(path("calls.log")); }

    // Each call builds a fresh WalletTokenLookup, but the client behind it is the one the process
    // kept.
    Result<simulator::TokenMetadata, Error> metadata(std::string_view symbol) {
        WalletTokenLookup lookup;
        return simulator::fetch_token_metadata(token(symbol), lookup);
    }
};

// Empty subclasses give each situation its own suite name, so each can be selected alone.
class WalletLookupNoConfig : public WalletLookupTest {};
class WalletLookupCached : public WalletLookupTest {};
class WalletLookupNoGrpc : public WalletLookupTest {};

// Without DALVORIN_CONFIG the lookup fails. USDC takes its built-in 6 decimals, while AST has no
// default and is unknown. The test folder stays empty: no cache file and no log are created.
TEST_F(WalletLookupNoConfig, EveryTokenFallsBackWithoutCacheOrLog) {
    env_.unset("DALVORIN_CONFIG");
    env_.set("DALVORIN_CACHE_DIR", path(""));
    env_.set("DALVORIN_LOG", path("calls.log"));
    EXPECT_EQ(wallet_fetch_token_info(token("USDC")).error().text(),
              "Generic error: DALVORIN_CONFIG environment variable not set");
    const simulator::TokenMetadata usdc = metadata("USDC").value();
    EXPECT_EQ(usdc.decimals, 6);
    EXPECT_EQ(metadata("AST").error().message(), "Unknown token symbol AST");
    EXPECT_TRUE(files().empty());
}

TEST_F(WalletLookupCached, TheTableAnswersAndEachSymbolIsCachedOnce) {
    use_environment(true);
    // AST comes from the table, with 4 decimals and the name "AST coin". Lookup is case-sensitive,
    // so "ast" finds nothing and is reported as unknown.
    const simulator::TokenMetadata ast = metadata("AST").value();
    EXPECT_EQ(ast.decimals, 4);
    EXPECT_EQ(ast.name.view(), "AST coin");
    EXPECT_EQ(metadata("ast").error().message(), "Unknown token symbol ast");

    // metadata and wallet_fetch_token_info share one client, so the second USDC request reads the
    // file the first one wrote.
    EXPECT_EQ(metadata("USDC").value().decimals, 6);
    EXPECT_EQ(wallet_fetch_token_info(token("USDC")).value()->decimals, 6);
    const std::string usdc = read_file(cache_file("token_info-1D6F444AC248CC64"));
    EXPECT_EQ(usdc.substr(0, usdc.find('\n')), "token_info(blockchain = Ethereum, descriptor = USDC)");

    // An absent token is a successful nullopt, and it is cached too, so the repeat reads it.
    EXPECT_EQ(wallet_fetch_token_info(token("NOSUCHTOKEN")).value(), std::nullopt);
    EXPECT_EQ(wallet_fetch_token_info(token("NOSUCHTOKEN")).value(), std::nullopt);
    const std::string text = log();
    EXPECT_NE(text.find("CALL token_info(blockchain = Ethereum, descriptor = USDC) -> Success in"), std::string::npos);
    // For each symbol the first CALL line must show Write and the second Read. The lengths 7 and 6
    // cover " [Write" and " [Read".
    for (const char* symbol : {"USDC", "NOSUCHTOKEN"}) {
        const std::string call = std::string("descriptor = ") + symbol + ") -> Success";
        const std::size_t first = text.find(call);
        ASSERT_NE(first, std::string::npos) << text;
        const std::size_t second = text.find(call, first + 1);
        ASSERT_NE(second, std::string::npos) << text;
        EXPECT_EQ(text.substr(text.find(" [", first), 7), " [Write");
        EXPECT_EQ(text.substr(text.find(" [", second), 6), " [Read");
    }
}

TEST_F(WalletLookupNoGrpc, OnlyCachedSymbolsAnswer) {
    use_environment(false);
    // AST answered once with a client that had the "grpc" table, into the same cache folder.
    CacheSettings settings;
    // The same folder the environment names, so this client's file later serves the process
    // client.
    settings.cache_dir = cache_dir();
    DataSource with_grpc;
    with_grpc.grpc = EndpointDescriptor{"http://127.0.0.1:1", std::nullopt, false};
    const DalvorinClient earlier(settings, std::make_shared<const DataSource>(with_grpc));
    ASSERT_TRUE(queries::token_info(earlier, Blockchain::Ethereum, token("AST")).ok());

    // AST is read from the earlier client's file. USDC was never cached, so it fails for want of
    // gRPC and metadata falls back to the default. 1INCH has no default and is unknown.
    EXPECT_EQ(metadata("AST").value().decimals, 4);
    EXPECT_EQ(wallet_fetch_token_info(token("USDC")).error().text(), "Generic error: gRPC configuration missing");
    EXPECT_EQ(metadata("USDC").value().decimals, 6);  // the default
    EXPECT_EQ(metadata("1INCH").error().message(), "Unknown token symbol 1INCH");
}

}  // namespace
}  // namespace ombrelix::data::test
