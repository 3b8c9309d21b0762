#pragma once
// The embedded Uniswap V3 pools table ("uniswap_v3_pools.csv"): 18 columns, header skipped unread.
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/tables/embedded_pool_row.hpp"

namespace ombrelix::data {

// Parses a text of the table's format. The first faulty row ends the load with a message such as
// "uniswap_v3_pools.csv:7: invalid fee 'x': invalid digit found in string"; a repeated pool address
// replaces the earlier row.
Result<PoolTable, Error> load_uniswap_v3_pools_csv(std::string_view text);

// The process-wide table, loaded from the embedded text on first use. A failed load is kept: every later
// access returns the same error.
Result<const PoolTable*, Error> uniswap_v3_pool_table();

}  // namespace ombrelix::data
