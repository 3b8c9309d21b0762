#pragma once
// The real pool a back-test replays: whose recorded calls to fetch, through which data-library client, and
// under which protocol name to replay them. Built once with the replay generator and never changed after; the
// generator's prefetch cache and its running fetch share it.
//
// Stored form: the record "HistoricalLoader" with "source" (always the text "DalvorinDataSource"; reading it
// attaches the reading process's client), "name", "pool_address", "factor", "factor0" and "factor1" (decimal
// texts), in this order; the six values as a sequence read too.
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/data/dalvorin_client_source.hpp"
#include "ombrelix/generators/replay_record.hpp"
#include "ombrelix/num/big_uint.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::generators {

struct HistoricalLoader {
    using Rows = std::vector<ReplayRecord>;

    data::DalvorinClientSource source;
    core::IdentifierOrAddr name;  // the replayed pool protocol: every request's `protocol`
    core::EthAddr pool_address;
    // 10^((decimals0 + decimals1) / 2, rounded down), 10^decimals0 and 10^decimals1 of the pool's tokens:
    // carried and stored, used by nothing.
    num::BigUint factor;
    num::BigUint factor0;
    num::BigUint factor1;

    // The loader of the pool at `pool`, its factors from the pool's information (the cached pool-info
    // query): PoolNotFound when the data library knows no pool there, Generic over a query failure.
    static Result<HistoricalLoader, simulator::SimulatorError> fetch_pool_info(core::IdentifierOrAddr name,
                                                                               const core::EthAddr& pool,
                                                                               data::SharedDalvorinClient client,
                                                                               std::stop_token stop = {});

    // The source of every request the loader makes: the pool's address in lower-case hex.
    core::SharedStr request_source() const { return core::SharedStr(pool_address.lower_hex()); }

    // The pool's recorded calls of the blocks `start` to `stop` - 1 (the cached pool-calls query) as replay
    // records: requests for `name` from the source named by the pool's address, each sent by its call's acting
    // account. Sorted by block, stably (the rows of one block keep their order). Failures: Generic over the
    // query's, Json (the serialization error) over the first call that cannot be replayed; nothing of the
    // range is kept.
    Result<Rows, simulator::SimulatorError> load_chunk(std::uint64_t start, std::uint64_t stop,
                                                       std::stop_token token) const;

    // HistoricalLoader { source: DalvorinDataSource, name: ..., pool_address: 0x..., factor: ..., ... }.
    std::string debug_text() const;
    void write_debug(core::DebugFormatter& f) const;
    // Loaders of one pool under one name (the client is not compared).
    friend bool operator==(const HistoricalLoader&, const HistoricalLoader&) = default;
};

const record::RecordDesc& describe(record::Tag<HistoricalLoader>);

}  // namespace ombrelix::generators
