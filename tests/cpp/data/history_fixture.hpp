#pragma once
// The fixture of the queries over a pool's history (pool calls, exchange rates, spot values) against the
// loopback data service: a cache folder and call log of the test's own, clients by cache action, and the
// service's blocks scripted as block n at kT0 + 12 n.
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "grpc/fake_data_service.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::data::test {

inline constexpr std::int64_t kT0 = 1'600'000'000;

inline record::UtcDateTime block_time(std::uint64_t block) {
    return record::UtcDateTime{kT0 + 12 * static_cast<std::int64_t>(block), 0};
}

inline simulator::Asset asset(const char* address) { return simulator::Asset{core::EthAddr::parse(address).value()}; }

// The service's answer to GetExchangeRates: a rate message per (block, k), its square-root price k * 2^96 (k
// below 256), then `extra` (a status, say) after the messages.
inline std::string rates_answer(const std::vector<std::pair<std::uint64_t, int>>& rates,
                                const std::string& extra = "") {
    std::string messages;
    for (const auto& [block, k] : rates)
        messages += fmt::format(R"({}{{"fields": {{"block_number": {}, "sqrt_price_x96": "{:02x}{}"}}}})",
                                messages.empty() ? "" : ", ", block, k, std::string(24, '0'));
    return R"({"messages": [)" + messages + "]" + extra + "}";
}

class HistoryTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        ASSERT_TRUE(data_service().running()) << "the loopback data service did not start";
        data_service().reset();
    }
    // A client with this test's cache folder and call log; `url` "" for a data source without "grpc".
    DalvorinClient client(CacheAction action = CacheAction::Cache, const std::string& url = data_service().url(),
                          CacheFormat format = CacheFormat::MessagePack) const {
        CacheSettings settings;
        settings.cache_dir = dir_.string();
        settings.log_file = path("calls.log");
        settings.action = action;
        settings.format = format;
        DataSource source;
        if (!url.empty()) source.grpc = EndpointDescriptor{url, std::nullopt, false};
        return DalvorinClient(settings, std::make_shared<const DataSource>(source));
    }
    // The service's blocks `first` to `first + count - 1`, whatever it is asked for.
    void script_blocks(std::uint64_t first, std::uint64_t count) const {
        data_service().script("GetBlocksByNumber",
                              R"({"messages": [{"fields": {"number": )" + std::to_string(first) + R"(, "timestamp": )" +
                                  std::to_string(block_time(first).seconds) + R"(}, "repeat": )" +
                                  std::to_string(count) + R"(, "step": {"number": 1, "timestamp": 12}}]})");
    }
    // Each request as its method's name and its fields.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& request : data_service().requests()) {
            const std::string method = request.find("method")->text();
            out.push_back(method.substr(method.rfind('/') + 1) + " " + json_text(request.find("fields")));
        }
        return out;
    }
};

}  // namespace ombrelix::data::test
