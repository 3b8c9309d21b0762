// The replay generator's stored form: the records it writes, the short sequences its readers refuse and,
// with the process-wide data-library client (a ctest entry of its own: tests/cpp/generators/test_deps.cmake),
// what reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ombrelix/record/json_reader.hpp"
#include "ombrelix/record/json_writer.hpp"
#include "ombrelix/record/msgpack_writer.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/simulator/prefetch_cache_form.hpp"
#include "replay_fixture.hpp"

namespace ombrelix::generators::test {
namespace {

// Each test gets a fresh generator from this fixture, so the writes and reads below always start
// from the same single queued call.
class HistoricalRecords : public ReplayTest {
protected:
    // A generator of the bounded range 100 to 149 whose call at block 120 is still queued.
    std::unique_ptr<DalvorinHistoricalGenerator> generator() {
        lay_down_pool_info();
        lay_down_calls(100, 149, {swap_row(100, 0, -1), swap_row(120, 7, -3)});
        auto made = create(100, 149).value();
        // Stepping once at block 100 hands out the block-100 swap, so exactly one entry, the one
        // for block 120, stays in `values` for the record to hold.
        made->next_at(149, 100, *runtime_).value();
        return made;
    }
    static std::string json_of(const simulator::TxGenerator& g) {
        std::string out;
        record::JsonWriter w(out);
        g.write_record(w);
        return out;
    }
};

std::array<std::uint8_t, 20> address_bytes(const char* text) { return address(text).bytes; }

const std::string kLoader = R"({"source":"DalvorinDataSource","name":"pool_a","pool_address":")" +
                            std::string(kPoolHex) +
                            R"(","factor":"1000000000000","factor0":"1000000","factor1":"1000000000000000000"})";

TEST_F(HistoricalRecords, WritesIdCacheAndQueuedEntries) {
    const auto g = generator();
    const std::string json = json_of(*g);
    // The head of the record: `cached_up_to` is 150, one past the stop block 149, because the
    // single bounded range was loaded at construction.
    EXPECT_EQ(json.substr(0, json.find("\"values\"")),
              R"({"id":"backtest_pool_a","cache":{"ignore_past":true,"chunk_size":50000,"max_cache":1000000,)"
              R"("cached_up_to":150,"gen":)" +
                  kLoader + "},");
    // A queued entry is written as block, then the second argument given to `swap_row` (7 here),
    // then the full request with the raw swap as its payload.
    EXPECT_EQ(json.substr(json.find("\"values\"")),
              R"("values":[[120,7,{"protocol":"pool_a","source":")" + std::string(kPoolHex) + R"(","sender":")" +
                  kRecipientHex +
                  R"(","order":0.0,"payload":{"RawUniswapV3Action":{"name":"raw_swap","args":{"from":")" +
                  kRecipientHex +
                  R"(","zero_for_one":true,"amount_specified":"-3","sqrt_price_limit_x96":"4295128740"}}}}]]})");
    // The debug text shows the same entry, with the block wrapped as a `BlockNumber`.
    EXPECT_NE(g->debug_text().find("values: [(BlockNumber(120), 7, TxRequest {"), std::string::npos) << g->debug_text();

    // In MessagePack too an entry is a sequence of three, and the pool's address its 20 bytes.
    record::Bytes packed;
    record::MsgpackWriter w(packed);
    g->write_record(w);
    // Tests for the bytes as one contiguous run anywhere in the packed output, because the
    // surrounding MessagePack layout is not pinned down here.
    const auto has = [&](const record::Bytes& part) {
        return std::search(packed.begin(), packed.end(), part.begin(), part.end()) != packed.end();
    };
    EXPECT_TRUE(has({0x91, 0x93, 0x78, 0x07}));
    record::Bytes address{0xc4, 0x14};
    for (std::uint8_t b : address_bytes(kPoolHex)) address.push_back(b);
    EXPECT_TRUE(has(address));
}

// This fixture sets no data-library configuration, so these errors come from the length checks
// alone, each naming the field count its reader expects.
TEST_F(HistoricalRecords, ShortSequencesAreRefusedBeforeTheClientIsNeeded) {
    EXPECT_EQ(record::from_json<HistoricalLoader>("[]").error().text(),
              "invalid length 0, expected struct HistoricalLoader with 6 elements at line 1 column 2");
    EXPECT_EQ((record::from_json<simulator::Cache<HistoricalLoader>>("[true, 1]").error().text()),
              "invalid length 2, expected struct Cache with 5 elements at line 1 column 9");
    EXPECT_EQ(record::from_json<HistoricalReplay>(R"(["backtest_a"])").error().text(),
              "invalid length 1, expected struct DalvorinHistoricalGenerator with 3 elements at line 1 column 14");
}

// The process-wide client, from a configuration of this test's own.
class HistoricalRecordsWithClient : public HistoricalRecords {
protected:
    // Runs once before any test of this suite; `setenv` with overwrite 1 replaces any inherited
    // `DALVORIN_CONFIG`, so the process-wide client that a read builds comes from this file.
    static void SetUpTestSuite() {
        const auto folder = std::filesystem::temp_directory_path() / "ombrelix-replay-client";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "data_source.toml") << "[grpc]\nurl = \"http://127.0.0.1:9\"\n";
        ::setenv("DALVORIN_CONFIG", (folder / "data_source.toml").c_str(), 1);
    }
    static std::unique_ptr<simulator::TxGenerator> tagged_from_json(const std::string& json) {
        // The tagged reader picks the concrete generator by the single key, so the bare record is
        // wrapped under its type tag.
        const std::string tagged = R"({"DalvorinHistoricalGenerator":)" + json + "}";
        record::JsonTextReader r(tagged);
        std::unique_ptr<simulator::TxGenerator> out;
        const auto status = simulator::TaggedTxGenerator::read(r, out);
        EXPECT_TRUE(status.ok()) << status.error().text();
        return out;
    }
};

TEST_F(HistoricalRecordsWithClient, ReadsBackWithoutAFetchAndWithTheProcessClient) {
    const auto g = generator();
    std::string json = json_of(*g);
    // A written cache never holds a fetch; a stored `current_task` is passed over.
    json.insert(json.find("\"gen\""), R"("current_task":{"start_block":150,"stop_block":200},)");
    const auto read = tagged_from_json(json);
    // Equal debug text means the id, cache fields, loader and the queued entry all came back
    // unchanged.
    EXPECT_EQ(read->debug_text(), g->debug_text());
    EXPECT_EQ(read->type_tag(), "DalvorinHistoricalGenerator");
    const auto& replay = dynamic_cast<const DalvorinHistoricalGenerator&>(*read).replay();
    EXPECT_EQ(replay.cache.current_task, nullptr);
    // The read loader holds the process-wide client, because the record itself stores only the
    // source's name.
    EXPECT_EQ(replay.cache.gen->source.client, data::dalvorin_client().value());
}

}  // namespace
}  // namespace ombrelix::generators::test
