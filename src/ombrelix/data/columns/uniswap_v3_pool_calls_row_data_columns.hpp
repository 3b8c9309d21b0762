#pragma once
// The answer of uniswap_v3_pool_calls as columns. Senders stay 20-byte addresses until they become Python
// texts; the decoded arguments stay JSON objects.
#include <cstdint>
#include <string>
#include <vector>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::data {

struct UniswapV3PoolCallsRowDataColumns {
    std::vector<std::int64_t> timestamp;
    std::vector<std::uint64_t> block_number;
    std::vector<std::uint32_t> trace_index;
    std::vector<std::string> call_name;
    std::vector<core::EthAddr> from;
    std::vector<record::Value> data;

    static UniswapV3PoolCallsRowDataColumns from_rows(PoolCallsList rows);
};

}  // namespace ombrelix::data
