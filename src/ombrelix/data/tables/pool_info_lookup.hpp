#pragma once
// Which pool a Uniswap V3 pool address stands for, answered from the embedded pools table.
#include <optional>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_info.hpp"
#include "ombrelix/data/tables/embedded_pool_row.hpp"

namespace ombrelix::data {

// The pool information of a table row (owned copies of its symbols; the date taken as UTC).
UniswapV3PoolInfo pool_info_of(const EmbeddedPoolRow& row);

// The pool at exactly these address bytes, or nothing when the table does not list it. Fails only when the
// embedded table cannot be loaded.
Result<std::optional<UniswapV3PoolInfo>, Error> uniswap_v3_pool_info(const core::EthAddr& pool);

}  // namespace ombrelix::data
