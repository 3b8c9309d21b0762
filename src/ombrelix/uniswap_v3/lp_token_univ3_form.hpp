#pragma once
// The written forms of LPTokenUniv3: a record of nine fields in declaration order (MessagePack: an array
// of 9, or a map of 9 in the writer's named mode); big integers as their 32-bit digits, least significant
// first (zero is the empty list); fee growths as doubles (read also from integers;
// a non-finite one, written null in JSON, reads back as NaN).
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/uniswap_v3/lp_token_univ3.hpp"

namespace ombrelix::uniswap_v3 {

const record::RecordDesc& describe(record::Tag<LPTokenUniv3>);

}  // namespace ombrelix::uniswap_v3
