/*
 * Builds the record description of TokenInfo once, with one field per member under the member's
 * own name and in member order. The function-local static means every call returns the same
 * description object.
 */
#include "ombrelix/data/rows/token_info.hpp"

namespace ombrelix::data {

const record::RecordDesc& describe(record::Tag<TokenInfo>) {
    static const auto desc = record::RecordBuilder<TokenInfo>("TokenInfo")
                                 .field("address", &TokenInfo::address)
                                 .field("name", &TokenInfo::name)
                                 .field("symbol", &TokenInfo::symbol)
                                 .field("decimals", &TokenInfo::decimals)
                                 .field("verified", &TokenInfo::verified)
                                 .full_sequence()
                                 .build();
    return desc;
}

}  // namespace ombrelix::data
