/*
 * Finds the Uniswap V3 pool for a token pair and describes it for the simulator. Both address
 * texts are parsed first, so a bad address fails before any query runs. The pair query's rows are
 * then kept only when their addresses and symbols match the request in one of the two orders, and
 * pool_with_most_value_locked picks one of them. The pool-info query then supplies that pool's fee
 * tier. The returned map mixes the caller's symbols, the chosen row's address and TVL, and that
 * fee tier.
 */
#include "ombrelix/data/engine_queries/get_pool_info.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/engine_queries/engine_result.hpp"
#include "ombrelix/data/queries/pool_with_most_value_locked.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_info.hpp"
#include "ombrelix/data/queries/uniswap_v3_token_pair_pools.hpp"

namespace ombrelix::data::engine_queries {
namespace {

using simulator::SimulatorError;

// Turns a parse failure into a Generic error that names the token (`which`, "token0" or "token1")
// and repeats the text as it was given.
Result<core::EthAddr, SimulatorError> parse_address(std::string_view which, std::string_view text) {
    auto address = parse_hex_address(text);
    if (!address.ok())
        return err(SimulatorError::generic("Invalid " + std::string(which) + " address: " + std::string(text)));
    return *address;
}

// True only when both addresses and both symbols equal the given ones in this exact order. Symbols
// compare byte for byte, so a row whose symbol differs only in case is rejected.
bool lists(const UniswapV3TokenPairPoolsRowData& row, const core::EthAddr& address0, std::string_view symbol0,
           const core::EthAddr& address1, std::string_view symbol1) {
    return row.token0_address == address0 && row.token1_address == address1 && row.token0_symbol == symbol0 &&
           row.token1_symbol == symbol1;
}

record::Value description(std::string_view token0, std::string_view token1, const UniswapV3TokenPairPoolsRowData& row,
                          std::uint32_t fee_tier) {
    record::Value spot =
        record::Value::seq({record::Value::str(std::string(token0)), record::Value::str(std::string(token1))});
    const double tvl = row.total_value_locked_usd;
    record::Value out = record::Value::map();
    out.push_entry(record::Value::str("spot"), std::move(spot));
    out.push_entry(record::Value::str("pool_address"), record::Value::str(row.pool_address.lower_hex()));
    // Dividing by a double literal keeps the integer tier from being truncated to 0.
    out.push_entry(record::Value::str("fee_tier"), record::Value::f64(fee_tier / 1'000'000.0));
    // Not 0 for an unknown value: 0 would claim an empty pool.
    out.push_entry(record::Value::str("TVL"), std::isfinite(tvl) ? record::Value::f64(tvl) : record::Value());
    out.push_entry(record::Value::str("protocol_name"), record::Value::str("amm_uniswap_v3"));
    out.push_entry(record::Value::str("calibration_param"), record::Value::str("max_tvl"));
    return out;
}

}  // namespace

Result<record::Value, SimulatorError> get_pool_info(const DalvorinClient& client, std::string_view token0,
                                                    std::string_view token1, std::string_view token0_address,
                                                    std::string_view token1_address, std::stop_token stop) {
    const core::EthAddr address0 = OMBRELIX_TRY(parse_address("token0", token0_address));
    const core::EthAddr address1 = OMBRELIX_TRY(parse_address("token1", token1_address));
    TokenPairPoolsList rows = OMBRELIX_TRY(as_engine_result(
        queries::uniswap_v3_token_pair_pools(client, TokenDescriptor(address0), TokenDescriptor(address1), stop)));
    // An empty list fails here with its own text, which differs from the later failure for rows
    // that exist but do not match.
    if (rows.empty()) return err(SimulatorError::generic("No pools found for the given token pair"));
    std::vector<UniswapV3TokenPairPoolsRowData> kept;
    // Each row is tried in both orders because the query may list the pair as (token1, token0).
    // Rows are moved out of `rows`, which is not read again.
    for (auto& row : rows) {
        if (lists(row, address0, token0, address1, token1) || lists(row, address1, token1, address0, token0))
            kept.push_back(std::move(row));
    }
    // The "token0/token1" label goes along with the kept rows. When nothing is chosen, for example
    // because no row matched, the call fails below.
    const auto chosen = pool_with_most_value_locked(std::move(kept), std::string(token0) + "/" + std::string(token1));
    if (!chosen) return err(SimulatorError::generic("No valid pools found for the given token pair"));
    const OptionalPoolInfo pool = OMBRELIX_TRY(as_engine_result(
        queries::uniswap_v3_pool_info(client, simulator::Asset{chosen->pool_address}, std::move(stop))));
    // The pool-info query can answer nothing for an address the pair query listed. That case is
    // reported with the address in lower-case hex.
    if (!pool) {
        return err(SimulatorError::generic("Failed to get pool info for address: " + chosen->pool_address.lower_hex()));
    }
    // Only the fee tier comes from the pool-info answer. The address and TVL come from the chosen
    // pair row, and the symbols come from the caller.
    return description(token0, token1, *chosen, pool->fee_tier);
}

}  // namespace ombrelix::data::engine_queries
