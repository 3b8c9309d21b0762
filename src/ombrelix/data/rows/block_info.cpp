/*
 * Describes BlockInfo's number and timestamp to the record layer under the name "BlockInfo". The
 * description is built on the first call and the same object is returned afterwards.
 */
#include "ombrelix/data/rows/block_info.hpp"

namespace ombrelix::data {

const record::RecordDesc& describe(record::Tag<BlockInfo>) {
    static const auto desc = record::RecordBuilder<BlockInfo>("BlockInfo")
                                 .field("number", &BlockInfo::number)
                                 .field("timestamp", &BlockInfo::timestamp)
                                 .build();
    return desc;
}

}  // namespace ombrelix::data
