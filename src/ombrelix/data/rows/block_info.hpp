#pragma once
// The block row of the data library: a block's number and time, the answer of the block queries.
#include <cstdint>

#include "ombrelix/record/date_time.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::data {

struct BlockInfo {
    std::uint64_t number = 0;
    record::UtcDateTime timestamp;

    friend bool operator==(const BlockInfo&, const BlockInfo&) = default;
};
const record::RecordDesc& describe(record::Tag<BlockInfo>);

}  // namespace ombrelix::data
