#pragma once
// A pool's exchange rates over a range of blocks or moments (io/uniswap_v3_pool_exchange_rates.hpp for the
// bounds, the rows and the failures). No list means the pool is unknown; it is cached like a list ("null" in
// JSON, 0xc0 in MessagePack).
#include <cstdint>
#include <optional>
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::data::queries {

Result<OptionalExchangeRateList, Error> uniswap_v3_pool_exchange_rate_uncached(
    const DataSource& source, const simulator::Asset& contract, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit,
    std::optional<std::uint32_t> offset, std::stop_token stop = {});

// The call "uniswap_v3_pool_exchange_rate(contract = ..., begin = ..., end = ..., limit = ..., offset = ...)"
// through the call cache.
Result<OptionalExchangeRateList, Error> uniswap_v3_pool_exchange_rate(
    const DalvorinClient& client, const simulator::Asset& contract, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit,
    std::optional<std::uint32_t> offset, std::stop_token stop = {});

}  // namespace ombrelix::data::queries
