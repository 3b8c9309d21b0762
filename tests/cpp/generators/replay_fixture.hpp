#pragma once
// The replay generator's tests: a cache folder of the test's own in which recorded pool calls are laid down
// as the call cache's files, and clients that only read it (any call not laid down fails), so that every
// range the generator asks for shows.
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/queries/pool_range_arguments.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_info.hpp"
#include "ombrelix/generators/dalvorin_historical_generator.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::generators::test {

inline constexpr const char* kPoolHex = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";  // USDC/WETH 0.05 %
inline constexpr const char* kRecipientHex = "0x2222222222222222222222222222222222222222";

inline core::EthAddr address(const char* text) { return core::EthAddr::parse(text).value(); }

// A recorded swap of `amount` (exact output when negative) for the recipient.
inline data::UniswapV3PoolCallsRowData swap_row(std::uint64_t block, std::uint32_t trace, std::int64_t amount) {
    data::UniswapV3PoolCallsRowData row;
    row.block_number = block;
    row.trace_index = trace;
    row.call_name = "Swap";
    row.from = address("0x1111111111111111111111111111111111111111");
    row.data = record::from_json<record::Value>(R"({"recipient":")" + std::string(kRecipientHex) +
                                                R"(","zeroForOne":true,"amountSpecified":")" + std::to_string(amount) +
                                                R"(","sqrtPriceLimitX96":"4295128740"})")
                   .value();
    return row;
}

class ReplayTest : public data::test::CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        runtime_ = util::AsyncRuntime::build(2).value();
    }
    data::CacheSettings settings(data::CacheAction action) const {
        data::CacheSettings settings;
        settings.cache_dir = dir_.string();
        settings.log_file = path("calls.log");
        settings.action = action;
        return settings;
    }
    // A client of this folder; its data service is never reached (nothing listens there).
    std::shared_ptr<data::DalvorinClient> client(data::CacheAction action = data::CacheAction::Read) const {
        data::DataSource source;
        source.grpc = data::EndpointDescriptor{"http://127.0.0.1:9", std::nullopt, false};
        return std::make_shared<data::DalvorinClient>(settings(action),
                                                      std::make_shared<const data::DataSource>(source));
    }
    // The pool's information as the table has it, laid down in the folder.
    void lay_down_pool_info(const char* pool = kPoolHex) const {
        ASSERT_TRUE(
            data::queries::uniswap_v3_pool_info(*client(data::CacheAction::Cache), simulator::Asset{address(pool)})
                .ok());
    }
    // The calls the data service would give for the blocks `first` to `last`, laid down in the folder.
    void lay_down_calls(std::uint64_t first, std::uint64_t last, data::PoolCallsList rows) const {
        const std::string arguments =
            data::queries::pool_range_arguments(simulator::Asset{address(kPoolHex)}, core::BlockNumber{first},
                                                core::BlockNumber{last}, std::nullopt, std::nullopt);
        auto laid = data::cache_result<data::PoolCallsList>(settings(data::CacheAction::Cache), "uniswap_v3_pool_calls",
                                                            arguments,
                                                            [&] { return Result<data::PoolCallsList, Error>(rows); });
        ASSERT_TRUE(laid.ok());
    }
    // The call texts of the call log, in order (the lines laying the files down included).
    std::vector<std::string> logged_calls() const {
        std::vector<std::string> out;
        std::istringstream in(data::test::read_file(path("calls.log")));
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("uniswap_v3_pool_calls(");
            if (at != std::string::npos) out.push_back(line.substr(at, line.find(')', line.find("offset")) + 1 - at));
        }
        return out;
    }
    Result<std::unique_ptr<DalvorinHistoricalGenerator>, simulator::SimulatorError> create(
        std::uint64_t first, std::optional<std::uint64_t> stop, const char* name = "pool_a") {
        auto time = simulator::SimulationTime::make(first, stop.value_or(first));
        if (!stop) time.stop_block.reset();
        return DalvorinHistoricalGenerator::create(core::IdentifierOrAddr::create(name).value(), address(kPoolHex),
                                                   time, runtime_, client());
    }

    std::shared_ptr<util::AsyncRuntime> runtime_;
};

}  // namespace ombrelix::generators::test
