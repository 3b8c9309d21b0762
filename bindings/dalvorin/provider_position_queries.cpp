// The liquidity-position and slot0 queries of DalvorinDataProvider.
#include "bindings/dalvorin/column_classes.hpp"
#include "bindings/dalvorin/dalvorin_data_provider.hpp"
#include "bindings/dalvorin/py_block_number_or_timestamp.hpp"
#include "bindings/dalvorin/py_uniswap_v3_pool_slot0_data.hpp"
#include "ombrelix/data/py_query/pool_queries.hpp"

namespace ombrelix::bindings {
namespace {

// The two forms differ only in the type of their moment and in their body; both fail with the same name.
template <class At, class Body>
Result<py::Ref, ModuleError> position_columns(const DalvorinDataProvider& self, const py::Args& a, Body body) {
    // Both arguments are converted before the contract text is parsed.
    const auto contract_text = a.get<std::string>(0);
    const auto at = a.get<At>(1);
    const simulator::Asset contract = OMBRELIX_TRY(pool_contract(contract_text, "uniswap_v3_pool_liquidity_positions"));
    auto rows = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        // body gets the moment in the form its wrapper chose: a block number or a UTC datetime.
        return body(client, contract, at, std::move(stop));
    }));
    return py::wrap(data::UniswapV3PoolLiquidityPositionsRowDataColumns::from_rows(std::move(rows)));
}

}  // namespace

// Block-number form: the second argument must convert to an unsigned 64-bit integer.
Result<py::Ref, ModuleError> uniswap_v3_pool_liquidity_positions_by_number(const DalvorinDataProvider& self,
                                                                           const py::Args& a) {
    return position_columns<std::uint64_t>(self, a, &data::py_query_uniswap_v3_pool_liquidity_positions_by_number);
}

// Timestamp form: the second argument is read as a UTC datetime.
Result<py::Ref, ModuleError> uniswap_v3_pool_liquidity_positions_by_timestamp(const DalvorinDataProvider& self,
                                                                              const py::Args& a) {
    return position_columns<record::UtcDateTime>(self, a,
                                                 &data::py_query_uniswap_v3_pool_liquidity_positions_by_timestamp);
}

// Unlike the liquidity forms, the moment here is a BlockNumberOrTimestamp object.
Result<py::Ref, ModuleError> uniswap_v3_pool_slot0_data(const DalvorinDataProvider& self, const py::Args& a) {
    const auto contract_text = a.get<std::string>(0);
    const core::BlockNumberOrTimestamp date = *a.get<py::Borrowed<core::BlockNumberOrTimestamp>>(1);
    const simulator::Asset contract = OMBRELIX_TRY(pool_contract(contract_text, "uniswap_v3_pool_slot0_data"));
    // One row comes back, not columns, and PyUniswapV3PoolSlot0Data::from_row reshapes it.
    auto row = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_uniswap_v3_pool_slot0_data(client, contract, date, std::move(stop));
    }));
    return py::wrap(PyUniswapV3PoolSlot0Data::from_row(std::move(row)));
}

}  // namespace ombrelix::bindings
