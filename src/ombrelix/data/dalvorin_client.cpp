#include "ombrelix/data/dalvorin_client.hpp"

#include <mutex>

namespace ombrelix::data {
namespace {

using ClientOutcome = Result<std::shared_ptr<DalvorinClient>, Error>;

ClientOutcome build_client(const std::optional<std::string>& config_path) {
    SharedDataSource source = OMBRELIX_TRY(config_path ? data_source_config(*config_path) : load_data_source_config());
    return std::make_shared<DalvorinClient>(CacheSettings::from_env(), std::move(source));
}

// The one cell of the process (its members are const, so every holder only reads the client).
ClientOutcome forced_client(const std::optional<std::string>& config_path) {
    static std::once_flag once;
    static std::optional<ClientOutcome> outcome;
    std::call_once(once, [&] { outcome.emplace(build_client(config_path)); });
    if (outcome->ok()) return outcome->value();
    return err(Error(outcome->error().message()));
}

Result<std::shared_ptr<simulator::DataLibraryClient>, Error> load_engine_client() {
    return forced_client(std::nullopt).map([](auto client) -> std::shared_ptr<simulator::DataLibraryClient> {
        return client;
    });
}

}  // namespace

Result<SharedDalvorinClient, Error> dalvorin_client(const std::optional<std::string>& config_path) {
    return forced_client(config_path).map([](auto client) -> SharedDalvorinClient { return client; });
}

void register_dalvorin_client() { simulator::register_data_library_client_loader(&load_engine_client); }

}  // namespace ombrelix::data
