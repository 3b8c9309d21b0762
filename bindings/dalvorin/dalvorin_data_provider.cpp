/*
 * Builds DalvorinDataProvider objects for Python and defines the class with its fifteen query
 * methods. Construction first gets the data client for an optional config path. If a path was
 * given, it warns when the process already reads a different one, and then it takes the data
 * providers' runtime. A failure at either step becomes a DalvorinDataProviderError whose message
 * carries a fixed prefix. pool_contract turns a pool address text into an Asset, or into a
 * provider error that names the query.
 */
#include "bindings/dalvorin/dalvorin_data_provider.hpp"

#include <fmt/format.h>

#include <optional>

#include "bindings/docstrings.hpp"
#include "bindings/py/warn.hpp"
#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/config/data_source_config.hpp"
#include "ombrelix/util/process_runtimes.hpp"

namespace ombrelix::bindings {
namespace {

// The first source of the process wins; asking for another one is worth a warning, or a script would read
// another source's data without knowing it.
void warn_if_other_source(const std::string& config_path) {
    // When no path has been recorded, or the recorded one matches, there is nothing to warn about.
    const std::optional<std::string> read = data::data_source_config_path();
    if (!read || *read == config_path) return;
    const std::string text =
        fmt::format("DalvorinDataProvider: config_path '{}' ignored: this process reads '{}'", config_path, *read);
    // A false return means Python left an exception set, for example when a warnings filter turns
    // the warning into an error; that exception is raised from here.
    if (!py::warn(PyExc_UserWarning, text)) py::throw_error_set();
}

Result<DalvorinDataProvider, ModuleError> make_provider(const py::Args& a) {
    // When the argument is omitted, the path is std::nullopt and the client is fetched without
    // one.
    const auto config_path = a.get_or<std::optional<std::string>>(0, std::nullopt);
    auto client = data::dalvorin_client(config_path);
    if (!client) return err(provider_error("Error initializing DalvorinDataProvider: " + client.error().message()));
    // The check comes after the client succeeded and only when a path was given, so a failing
    // client never warns.
    if (config_path) warn_if_other_source(*config_path);
    auto runtime = util::data_provider_runtime();
    // The stored failure is itself a data provider's error, so its prefix comes twice.
    if (!runtime) return err(provider_error("DalvorinDataProvider error: " + runtime.error().message()));
    return DalvorinDataProvider{std::move(client).value(), std::move(runtime).value()};
}

}  // namespace

// The parser's reason goes through query_failure together with the query name, so the message says
// which query received the bad address.
Result<simulator::Asset, ModuleError> pool_contract(std::string_view text, std::string_view query) {
    auto address = data::parse_hex_address(text);
    if (!address) return err(provider_error(data::query_failure(query, address.error().text())));
    return simulator::Asset{*address};
}

}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::DalvorinDataProvider>() {
    using namespace bindings;
    namespace doc = docs::DalvorinDataProvider;
    ClassDef def =
        documented_class(docs::dalvorin::DalvorinDataProvider, "ombrelix", "ombrelix::dalvorin::DalvorinDataProvider");
    def.methods = {
        documented_method<&token_info>(doc::token_info),
        documented_method<&all_token_info>(doc::all_token_info),
        documented_method<&blocks_by_number>(doc::blocks_by_number),
        documented_method<&blocks_by_timestamp>(doc::blocks_by_timestamp),
        documented_method<&uniswap_v3_pool_info>(doc::uniswap_v3_pool_info),
        documented_method<&uniswap_v3_token_pair_pools>(doc::uniswap_v3_token_pair_pools),
        documented_method<&uniswap_v3_pool_liquidity_positions_by_number>(
            doc::uniswap_v3_pool_liquidity_positions_by_number),
        documented_method<&uniswap_v3_pool_liquidity_positions_by_timestamp>(
            doc::uniswap_v3_pool_liquidity_positions_by_timestamp),
        documented_method<&uniswap_v3_pool_slot0_data>(doc::uniswap_v3_pool_slot0_data),
        documented_method<&uniswap_v3_pool_calls>(doc::uniswap_v3_pool_calls),
        documented_method<&uniswap_v3_pool_exchange_rate>(doc::uniswap_v3_pool_exchange_rate),
        documented_method<&get_univ3_pool_info>(doc::get_univ3_pool_info),
        documented_method<&get_spot_values>(doc::get_spot_values),
        documented_method<&get_spot_values_at_timestamps>(doc::get_spot_values_at_timestamps),
        documented_method<&get_timestamps_from_interval>(doc::get_timestamps_from_interval),
    };
    // The constructor's Python name is spelled out here, while its signature comes from the
    // class's doc entry.
    def.slots = {constructor<&make_provider>("DalvorinDataProvider", docs::dalvorin::DalvorinDataProvider.signature)};
    return def;
}

}  // namespace ombrelix::py
