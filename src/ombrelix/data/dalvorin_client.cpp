/*
 * Builds the process's one `DalvorinClient` on first use and adapts its cached exchange-rate query
 * to the engine's form. `forced_client` keeps the build outcome in a static once-cell. Both
 * `dalvorin_client` and `load_engine_client` go through it, differing only in the pointer type
 * they return.
 */
#include "ombrelix/data/dalvorin_client.hpp"

#include <mutex>

#include "ombrelix/data/exchange_rate_points.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_exchange_rate.hpp"

namespace ombrelix::data {
namespace {

using ClientOutcome = Result<std::shared_ptr<DalvorinClient>, Error>;

ClientOutcome build_client(const std::optional<std::string>& config_path) {
    // With a path, the configuration comes from `data_source_config`'s cell; otherwise
    // DALVORIN_CONFIG is read. Either failure returns early.
    SharedDataSource source = OMBRELIX_TRY(config_path ? data_source_config(*config_path) : load_data_source_config());
    return std::make_shared<DalvorinClient>(CacheSettings::from_env(), std::move(source));
}

// The one cell of the process (its members are const, so every holder only reads the client).
ClientOutcome forced_client(const std::optional<std::string>& config_path) {
    static std::once_flag once;
    static std::optional<ClientOutcome> outcome;
    // Only the first call's `config_path` counts; later paths are ignored, even when the first
    // build failed.
    std::call_once(once, [&] { outcome.emplace(build_client(config_path)); });
    if (outcome->ok()) return outcome->value();
    return err(Error(outcome->error().message()));
}

}  // namespace

Result<std::optional<std::vector<simulator::ExchangeRate>>, Error> DalvorinClient::pool_exchange_rates(
    const simulator::Asset& pool, std::uint64_t first, std::uint64_t last, std::stop_token stop) const {
    auto rows = OMBRELIX_TRY(queries::uniswap_v3_pool_exchange_rate(
        *this, pool, core::BlockNumber{first}, core::BlockNumber{last}, std::nullopt, std::nullopt, std::move(stop)));
    // An absent query result stays absent (an empty optional), distinct from an empty list of
    // rates.
    if (!rows) return std::optional<std::vector<simulator::ExchangeRate>>();
    std::vector<simulator::ExchangeRate> rates;
    // Each point the rows turn into becomes one `ExchangeRate` of block number, timestamp and
    // rate, in the points' order.
    for (const ExchangeRatePoint& p : exchange_rate_points(std::move(*rows))) {
        rates.emplace_back(p.block_number, p.timestamp, p.exchange_rate);
    }
    return std::optional(std::move(rates));
}

Result<SharedDalvorinClient, Error> dalvorin_client(const std::optional<std::string>& config_path) {
    return forced_client(config_path).map([](auto client) -> SharedDalvorinClient { return client; });
}

Result<std::shared_ptr<simulator::DataLibraryClient>, Error> load_engine_client() {
    return forced_client(std::nullopt).map([](auto client) -> std::shared_ptr<simulator::DataLibraryClient> {
        return client;
    });
}

}  // namespace ombrelix::data
