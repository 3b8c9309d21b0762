#pragma once
// The argument text of the pool queries over a range of blocks (pool calls, exchange rates): "contract = Asset
// { address: 0x... }, begin = BlockNumber(100), end = Some(Timestamp(2024-01-02T03:04:05.250Z)), limit = None,
// offset = Some(20)". Existing cache files are found by it: keep it byte for byte.
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::data::queries {

std::string pool_range_arguments(const simulator::Asset& contract, const core::BlockNumberOrTimestamp& begin,
                                 const std::optional<core::BlockNumberOrTimestamp>& end,
                                 std::optional<std::uint32_t> limit, std::optional<std::uint32_t> offset);

}  // namespace ombrelix::data::queries
