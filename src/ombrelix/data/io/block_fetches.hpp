#pragma once
// The block fetches of the data service on a query call's client source: the blocks of an interval of
// numbers or of times, and the last block before a moment. Bounds beyond the service's 32-bit fields are
// refused before the interval check, and nothing is sent when a check fails.
//
// Failures: the client source's own, unchanged; a failed check, connection or call as "gRPC error: " and the
// io error's text; a status within a stream (a message that does not decode included) as "stream error: "
// and the status's text, the rows read so far dropped.
#include <optional>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/io/client_source.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

// The blocks numbered `begin` to `end` (absent: the service's last block) in the order streamed; nothing
// is sorted, de-duplicated or filtered.
Result<BlockInfoList, Error> blocks_from_interval(const ClientSource& source, std::uint64_t begin,
                                                  std::optional<std::uint64_t> end);

// The blocks stamped `begin` to `end` (whole seconds; absent: no upper bound), in the order streamed.
Result<BlockInfoList, Error> blocks_from_timestamp_interval(const ClientSource& source,
                                                            const record::UtcDateTime& begin,
                                                            const std::optional<record::UtcDateTime>& end);

// The service's last block before `at` (whole seconds), none when it names none. The answer is passed
// through unchecked.
Result<OptionalBlockInfo, Error> last_block_before_timestamp(const ClientSource& source, const record::UtcDateTime& at);

// The service's first block after `at` (whole seconds), none when it names none.
Result<OptionalBlockInfo, Error> first_block_after_timestamp(const ClientSource& source, const record::UtcDateTime& at);

}  // namespace ombrelix::data
