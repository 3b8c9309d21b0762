// The pool queries of DalvorinDataProvider: pool information and a pair's pools.
#include "bindings/dalvorin/column_classes.hpp"
#include "bindings/dalvorin/dalvorin_data_provider.hpp"
#include "bindings/dalvorin/py_uniswap_v3_pool_info.hpp"
#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/py_query/pool_queries.hpp"

namespace ombrelix::bindings {

// Its failures are RuntimeErrors, not the provider's error.
py::Ref uniswap_v3_pool_info(const DalvorinDataProvider& self, const py::Args& a) {
    constexpr std::string_view kQuery = "uniswap_v3_pool_info";
    const auto contract_text = a.get<std::string>(0);
    // The address is parsed by parse_hex_address rather than pool_contract.
    const auto contract = data::parse_hex_address(contract_text);
    // An unparsable address raises before any query runs. The message is built by query_failure
    // from the query name and the parse error.
    if (!contract) py::raise_runtime_error(data::query_failure(kQuery, contract.error().text()).message());
    // self.run is called directly rather than run_query; its result is either an error or an
    // optional row.
    auto row = self.run([&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_uniswap_v3_pool_info(client, simulator::Asset{*contract}, std::move(stop));
    });
    if (!row) py::raise_runtime_error(row.error().message());
    // A contract with no row gives None rather than an error.
    if (!*row) return py::to_py(py::None{});
    return py::wrap(PyUniswapV3PoolInfo::from_row(std::move(**row)));
}

// token1 is optional; when omitted, the query receives nullopt for it.
Result<py::Ref, ModuleError> uniswap_v3_token_pair_pools(const DalvorinDataProvider& self, const py::Args& a) {
    constexpr std::string_view kQuery = "uniswap_v3_token_pair_pools";
    const auto token0_text = a.get<std::string>(0);
    const auto token1_text = a.get_or<std::optional<std::string>>(1, std::nullopt);
    // Each token text is parsed by TokenDescriptor::parse, and either failure names this query.
    const auto token0 = OMBRELIX_TRY(parsed_argument(kQuery, data::TokenDescriptor::parse(token0_text)));
    std::optional<data::TokenDescriptor> token1;
    if (token1_text) token1 = OMBRELIX_TRY(parsed_argument(kQuery, data::TokenDescriptor::parse(*token1_text)));
    auto rows = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_uniswap_v3_token_pair_pools(client, token0, token1, std::move(stop));
    }));
    return py::wrap(data::UniswapV3TokenPairPoolsRowDataColumns::from_rows(std::move(rows)));
}

}  // namespace ombrelix::bindings
