#pragma once
// The description of a token pair's pool for the data provider's `get_univ3_pool_info`: of the pools the
// token-pair query lists for the two addresses, those that carry the two symbols (in either order, byte for
// byte), the one with the most value locked (the fee-tier rule when none is known). Both queries go through
// the call cache.
#include <stop_token>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::data::engine_queries {

// A map of "spot" (the two symbols as given), "pool_address", "fee_tier" (a fraction: 3000 is 0.003),
// "TVL" (null when not finite), "protocol_name" "amm_uniswap_v3" and "calibration_param" "max_tvl".
// Failures, as Generic: "Invalid token0 address: <text>" (then token1) before any query; a query's;
// "No pools found for the given token pair"; "No valid pools found for the given token pair" (no listed
// pool carries both symbols); "Failed to get pool info for address: 0x..." (the table lacks the pool).
Result<record::Value, simulator::SimulatorError> get_pool_info(const DalvorinClient& client, std::string_view token0,
                                                               std::string_view token1, std::string_view token0_address,
                                                               std::string_view token1_address,
                                                               std::stop_token stop = {});

}  // namespace ombrelix::data::engine_queries
