#pragma once
// Stored forms of a transaction request, {"protocol", "source", "sender", "order", "payload"} (the payload in
// its type-tag envelope; an array of the five reads too), and of the mem pool, {"tx": [requests]} (or an
// array of one element).
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/mem_pool.hpp"
#include "ombrelix/simulator/tx_request.hpp"

namespace ombrelix::simulator {

const record::RecordDesc& describe(record::Tag<TxRequest>);
const record::RecordDesc& describe(record::Tag<LegacySimulatorMemPool>);

}  // namespace ombrelix::simulator
