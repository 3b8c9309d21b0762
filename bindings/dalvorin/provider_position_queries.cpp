// The liquidity-position and slot0 queries of DalvorinDataProvider.
#include "bindings/dalvorin/column_classes.hpp"
#include "bindings/dalvorin/dalvorin_data_provider.hpp"
#include "bindings/dalvorin/py_block_number_or_timestamp.hpp"
#include "bindings/dalvorin/py_uniswap_v3_pool_slot0_data.hpp"
#include "ombrelix/data/py_query/pool_queries.hpp"

namespace ombrelix::bindings {
namespace {

constexpr const char* kPositions = "uniswap_v3_pool_liquidity_positions";

Result<py::Ref, ModuleError> position_columns(Result<data::LiquidityPositionsList, Error> rows) {
    if (!rows) return err(provider_error(rows.error()));
    return py::wrap(data::UniswapV3PoolLiquidityPositionsRowDataColumns::from_rows(std::move(rows).value()));
}

}  // namespace

Result<py::Ref, ModuleError> uniswap_v3_pool_liquidity_positions_by_number(const DalvorinDataProvider& self,
                                                                           const py::Args& a) {
    const auto contract_text = a.get<std::string>(0);
    const auto block_number = a.get<std::uint64_t>(1);
    const simulator::Asset contract = OMBRELIX_TRY(pool_contract(contract_text, kPositions));
    return position_columns(self.run([&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_uniswap_v3_pool_liquidity_positions_by_number(client, contract, block_number,
                                                                            std::move(stop));
    }));
}

Result<py::Ref, ModuleError> uniswap_v3_pool_liquidity_positions_by_timestamp(const DalvorinDataProvider& self,
                                                                              const py::Args& a) {
    const auto contract_text = a.get<std::string>(0);
    const auto timestamp = a.get<record::UtcDateTime>(1);
    const simulator::Asset contract = OMBRELIX_TRY(pool_contract(contract_text, kPositions));
    return position_columns(self.run([&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_uniswap_v3_pool_liquidity_positions_by_timestamp(client, contract, timestamp,
                                                                               std::move(stop));
    }));
}

Result<py::Ref, ModuleError> uniswap_v3_pool_slot0_data(const DalvorinDataProvider& self, const py::Args& a) {
    const auto contract_text = a.get<std::string>(0);
    const core::BlockNumberOrTimestamp date = *a.get<py::Borrowed<core::BlockNumberOrTimestamp>>(1);
    const simulator::Asset contract = OMBRELIX_TRY(pool_contract(contract_text, "uniswap_v3_pool_slot0_data"));
    auto row = self.run([&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_uniswap_v3_pool_slot0_data(client, contract, date, std::move(stop));
    });
    if (!row) return err(provider_error(row.error()));
    return py::wrap(PyUniswapV3PoolSlot0Data::from_row(std::move(row).value()));
}

}  // namespace ombrelix::bindings
