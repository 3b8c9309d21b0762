#pragma once
// The data library's client: the call cache's settings and the data-source configuration, the first
// argument of every cached query. One client exists per process, built by its first user:
// `dalvorin_client(path)` loads the configuration from `path` (a data provider's configuration file), or
// from DALVORIN_CONFIG when there is no path, then reads the cache settings from the environment. Later
// calls, with or without a path, get the same client, or the stored failure as a new error with its text
// ("DALVORIN_CONFIG environment variable not set", ...): a failed build is never retried.
//
// The engine sees the client as its `DataLibraryClient` (saved states attach it through
// `load_engine_client`, the loader config::register_builtin_families gives the engine). It holds API keys, so
// nothing of it is ever printed.
#include <memory>
#include <optional>
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_settings.hpp"
#include "ombrelix/data/config/data_source_config.hpp"
#include "ombrelix/simulator/data_library_client.hpp"

namespace ombrelix::data {

class DalvorinClient final : public simulator::DataLibraryClient {
public:
    DalvorinClient(CacheSettings cache_settings, SharedDataSource data_source)
        : cache_settings(std::move(cache_settings)), data_source(std::move(data_source)) {}

    const CacheSettings cache_settings;
    const SharedDataSource data_source;

    // The cached exchange-rate query over BlockNumber(first) to Some(BlockNumber(last)), without limit or
    // offset, its rows as exchange_rate_points makes them.
    Result<std::optional<std::vector<simulator::ExchangeRate>>, Error> pool_exchange_rates(
        const simulator::Asset& pool, std::uint64_t first, std::uint64_t last, std::stop_token stop) const override;
};

using SharedDalvorinClient = std::shared_ptr<const DalvorinClient>;

// The process-wide client, built on the first call.
Result<SharedDalvorinClient, Error> dalvorin_client(const std::optional<std::string>& config_path = std::nullopt);

// The process-wide client as the engine's view of it, built from DALVORIN_CONFIG on the first call (the
// engine's loader of the client).
Result<std::shared_ptr<simulator::DataLibraryClient>, Error> load_engine_client();

}  // namespace ombrelix::data
