#pragma once
// The block queries of the data library. Each uncached query reads the "grpc" endpoint of the data-source
// configuration ("gRPC configuration missing" without one), opens a client source of its own for the call
// and fetches (io/block_fetches.hpp). Each cached query puts the call cache in front of it, under the call
// name and argument text below; the client's settings decide what is read, fetched, written and logged.
//
// They block their thread: callers run them as tasks of an async runtime and pass the task's cancel token as
// `stop`. A stopped call ends at its next wait and leaves no cache file and no call-log line.
//
//   blocks_by_number        blockchain = Ethereum, begin = 100, end = Some(200)          (or end = None)
//   blocks_by_timestamp     blockchain = Ethereum, begin = Timestamp(2024-01-01T00:00:00Z),
//                           end = Some(2024-01-02 00:00:00 UTC)
//   block_before_timestamp  blockchain = Ethereum, at = Timestamp(2021-05-05T00:00:00Z)
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/blockchain.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data::queries {

Result<BlockInfoList, Error> blocks_by_number_uncached(const DataSource& config, Blockchain blockchain,
                                                       std::uint64_t begin, std::optional<std::uint64_t> end,
                                                       std::stop_token stop = {});
Result<BlockInfoList, Error> blocks_by_timestamp_uncached(const DataSource& config, Blockchain blockchain,
                                                          const record::UtcDateTime& begin,
                                                          const std::optional<record::UtcDateTime>& end,
                                                          std::stop_token stop = {});
Result<OptionalBlockInfo, Error> block_before_timestamp_uncached(const DataSource& config, Blockchain blockchain,
                                                                 const record::UtcDateTime& at,
                                                                 std::stop_token stop = {});

// The argument texts of the cached queries.
std::string blocks_by_number_args(Blockchain blockchain, std::uint64_t begin, std::optional<std::uint64_t> end);
std::string blocks_by_timestamp_args(Blockchain blockchain, const record::UtcDateTime& begin,
                                     const std::optional<record::UtcDateTime>& end);
std::string block_before_timestamp_args(Blockchain blockchain, const record::UtcDateTime& at);

Result<BlockInfoList, Error> blocks_by_number(const DalvorinClient& client, Blockchain blockchain, std::uint64_t begin,
                                              std::optional<std::uint64_t> end, std::stop_token stop = {});
Result<BlockInfoList, Error> blocks_by_timestamp(const DalvorinClient& client, Blockchain blockchain,
                                                 const record::UtcDateTime& begin,
                                                 const std::optional<record::UtcDateTime>& end,
                                                 std::stop_token stop = {});
Result<OptionalBlockInfo, Error> block_before_timestamp(const DalvorinClient& client, Blockchain blockchain,
                                                        const record::UtcDateTime& at, std::stop_token stop = {});

}  // namespace ombrelix::data::queries
