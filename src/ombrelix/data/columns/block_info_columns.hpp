#pragma once
// The answer of the block queries as columns: block numbers and their times in whole Unix seconds.
#include <cstdint>
#include <vector>

#include "ombrelix/data/cache/cache_result_types.hpp"

namespace ombrelix::data {

struct BlockInfoColumns {
    std::vector<std::uint64_t> number;
    std::vector<std::int64_t> timestamp;

    static BlockInfoColumns from_rows(BlockInfoList rows);
};

}  // namespace ombrelix::data
