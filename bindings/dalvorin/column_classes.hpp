#pragma once
// The six column classes of the data provider's list queries (AllTokenColumns, BlockInfoColumns, ...): the
// columns of data/columns/ as Python objects whose move_as_dict() hands each column over as a list, and whose
// static describe() lists the columns as FieldDesc objects. Only query results make them; the classes are
// created on first use.
#include "bindings/py/classes.hpp"
#include "ombrelix/data/columns/all_token_columns.hpp"
#include "ombrelix/data/columns/block_info_columns.hpp"
#include "ombrelix/data/columns/uniswap_v3_pool_calls_row_data_columns.hpp"
#include "ombrelix/data/columns/uniswap_v3_pool_exchange_rate_row_data_columns.hpp"
#include "ombrelix/data/columns/uniswap_v3_pool_liquidity_positions_row_data_columns.hpp"
#include "ombrelix/data/columns/uniswap_v3_token_pair_pools_row_data_columns.hpp"

namespace ombrelix::py {

template <>
ClassDef class_def<data::AllTokenColumns>();
template <>
ClassDef class_def<data::BlockInfoColumns>();
template <>
ClassDef class_def<data::UniswapV3PoolCallsRowDataColumns>();
template <>
ClassDef class_def<data::UniswapV3TokenPairPoolsRowDataColumns>();
template <>
ClassDef class_def<data::UniswapV3PoolExchangeRateRowDataColumns>();
template <>
ClassDef class_def<data::UniswapV3PoolLiquidityPositionsRowDataColumns>();

}  // namespace ombrelix::py
