#pragma once
// A pool's exchange rates over a range of blocks from the data service's GetExchangeRates, each row dated
// with its block's time (io/block_times.hpp).
//
// Bounds: a block number is sent as it is ("Block number N does not fit in 32 bits" beyond the service's
// field, nothing sent); a moment begin is the last block before it, a moment end the first block after it
// ("No block found for timestamp <Unix seconds>" when the service names none; the begin is resolved first).
// A pool the embedded table lacks gives no list (after the bounds are resolved). The rate is token1 per
// token0 in whole units. Offset, then limit, are applied to the streamed rows. Failures: the client
// source's own; a failed lookup, connection or call as "gRPC error: ..."; a status within the stream as
// "stream error: ..." (no rows).
#include <cstdint>
#include <optional>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/io/client_source.hpp"

namespace ombrelix::data {

Result<OptionalExchangeRateList, Error> pool_exchange_rate_rows(const ClientSource& source,
                                                                const core::EthAddr& contract,
                                                                const core::BlockNumberOrTimestamp& begin,
                                                                const std::optional<core::BlockNumberOrTimestamp>& end,
                                                                std::optional<std::uint32_t> limit,
                                                                std::optional<std::uint32_t> offset);

}  // namespace ombrelix::data
