#pragma once
// The two node reads of a pool's slot0 at a block: the eth_call of slot0() at the block, strictly decoded,
// and the block header's time. Each is one request; nothing is retried here but the transport's rate-limit
// retries.
#include <cstdint>
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/node/node_client.hpp"
#include "ombrelix/data/node/slot0.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data::node {

// slot0() of `pool` at the end of `block`: the node's or the decoder's error otherwise (an answer shorter
// than the tuple is the decoder's error whose source is Slot0DecodeError::TooShort).
Result<Slot0Return, Error> fetch_slot0(NodeClient& node, const core::EthAddr& pool, std::uint64_t block,
                                       std::stop_token stop = {});

// The header time of `block` (whole seconds). A null answer fails with "Block not found"; a time without a
// calendar date with "Block N has a timestamp with no calendar date: T"; a header without a hexadecimal
// "timestamp" of at most 64 bits with "Block N has no valid timestamp".
Result<record::UtcDateTime, Error> fetch_block_timestamp(NodeClient& node, std::uint64_t block,
                                                         std::stop_token stop = {});

}  // namespace ombrelix::data::node
