#pragma once
// The pools of the embedded pool table that hold a token pair (or one token), as rows.
#include <optional>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/io/client_source.hpp"
#include "ombrelix/data/rows/uniswap_v3_token_pair_pools_row_data.hpp"
#include "ombrelix/data/token_descriptor.hpp"

namespace ombrelix::data {

// Every pool that holds `token0` and `token1` in either order (or `token0` on either side when there is no
// `token1`), in the table's own order, which does not depend on the arguments. Each row gets the same
// `evaluated_at` (the clock read once), the table's TVL, and 0.0 volume and fees. Nothing is sent over
// `source`; the only failure is a table that cannot be loaded.
Result<std::vector<UniswapV3TokenPairPoolsRowData>, Error> uniswap_v3_token_pair_pools(
    const ClientSource& source, const TokenDescriptor& token0, const std::optional<TokenDescriptor>& token1);

}  // namespace ombrelix::data
