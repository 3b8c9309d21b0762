/*
 * Fetches block lists and single blocks through the shared gRPC client. Each public function gets
 * the client from the ClientSource, narrows its bounds to 32-bit request fields, and calls the
 * block service. It then converts each number and timestamp pair to a BlockInfo with
 * timestamp_to_datetime. Call errors of type DataIoError are mapped with grpc_status_error, and
 * read errors on a stream with stream_error. The interval functions drain a stream into a list,
 * while the timestamp lookups yield at most one block.
 */
#include "ombrelix/data/io/block_fetches.hpp"

#include <limits>

#include "ombrelix/data/grpc/block_service_calls.hpp"
#include "ombrelix/data/grpc/block_time.hpp"
#include "ombrelix/data/io/query_errors.hpp"
#include "ombrelix/data/io/service_fields.hpp"
#include "ombrelix/data/io/stream_map_to_vec.hpp"

namespace ombrelix::data {

namespace {

// An absent upper bound asks for everything the service has.
constexpr std::uint32_t kOpenEnd = std::numeric_limits<std::uint32_t>::max();

// Converts a DataIoError result into the general Error type with grpc_status_error and moves the
// value out on success.
template <class T>
Result<T, Error> or_grpc_error(Result<T, DataIoError> result) {
    if (!result) return err(grpc_status_error(result.error()));
    return std::move(*result);
}

// A bound refused by its 32-bit field check, reported as the service's invalid argument.
Result<std::uint32_t, Error> or_grpc_error(Result<std::uint32_t, Error> field) {
    // Only a field error whose source is a DataIoError is remapped; any other error passes through
    // unchanged.
    if (!field) {
        const DataIoError* io = field.error().source<DataIoError>();
        return err(io ? grpc_status_error(*io) : field.error());
    }
    return *field;
}

// The lambda yields an empty optional at the end of the stream, and an error on a failed read or a
// timestamp that does not convert.
Result<BlockInfoList, Error> collect_blocks(MessageStream<chain_v1::BlockInfo>& stream) {
    return stream_map_to_vec<BlockInfo>([&]() -> Result<std::optional<BlockInfo>, Error> {
        auto message = stream.next();
        if (!message) return err(stream_error(message.error()));
        if (!*message) return std::optional<BlockInfo>();
        return std::optional<BlockInfo>(OMBRELIX_TRY(timestamp_to_datetime((*message)->number, (*message)->timestamp)));
    });
}

// The block a lookup at `at` names, if any.
template <class Lookup>
Result<OptionalBlockInfo, Error> block_lookup(const ClientSource& source, const record::UtcDateTime& at,
                                              Lookup lookup) {
    // Order: client, then the bound's field check, then the call, so a missing client is reported
    // before a bad timestamp.
    const GrpcDataClient* client = OMBRELIX_TRY(source.shared_grpc_client());
    const std::uint32_t seconds = OMBRELIX_TRY(or_grpc_error(timestamp_field(at)));
    const chain_v1::BlockInfoResponse response = OMBRELIX_TRY(or_grpc_error(lookup(*client, seconds)));
    // No block near the timestamp is an empty result, not an error.
    if (!response.block) return OptionalBlockInfo();
    return OptionalBlockInfo(OMBRELIX_TRY(timestamp_to_datetime(response.block->number, response.block->timestamp)));
}

}  // namespace

Result<BlockInfoList, Error> blocks_from_interval(const ClientSource& source, std::uint64_t begin,
                                                  std::optional<std::uint64_t> end) {
    const GrpcDataClient* client = OMBRELIX_TRY(source.shared_grpc_client());
    // A bound beyond 32 bits fails the field check; for example, 2^32 is reported as the service's
    // invalid argument.
    const std::uint32_t start = OMBRELIX_TRY(or_grpc_error(block_number_field(begin)));
    // The end is checked only when given; begin 100 with no end requests 100 through 4294967295.
    const std::uint32_t stop = end ? OMBRELIX_TRY(or_grpc_error(block_number_field(*end))) : kOpenEnd;
    auto stream = OMBRELIX_TRY(or_grpc_error(get_blocks_by_number(*client, start, stop)));
    return collect_blocks(stream);
}

Result<BlockInfoList, Error> blocks_from_timestamp_interval(const ClientSource& source,
                                                            const record::UtcDateTime& begin,
                                                            const std::optional<record::UtcDateTime>& end) {
    const GrpcDataClient* client = OMBRELIX_TRY(source.shared_grpc_client());
    // Timestamps are narrowed to 32-bit seconds with the same error mapping as block numbers.
    const std::uint32_t start = OMBRELIX_TRY(or_grpc_error(timestamp_field(begin)));
    const std::uint32_t stop = end ? OMBRELIX_TRY(or_grpc_error(timestamp_field(*end))) : kOpenEnd;
    auto stream = OMBRELIX_TRY(or_grpc_error(get_blocks_by_timestamp(*client, start, stop)));
    return collect_blocks(stream);
}

Result<OptionalBlockInfo, Error> last_block_before_timestamp(const ClientSource& source,
                                                             const record::UtcDateTime& at) {
    // Both lookups share block_lookup; only the service function passed in differs.
    return block_lookup(source, at, get_last_block_before_timestamp);
}

Result<OptionalBlockInfo, Error> first_block_after_timestamp(const ClientSource& source,
                                                             const record::UtcDateTime& at) {
    return block_lookup(source, at, get_first_block_after_timestamp);
}

}  // namespace ombrelix::data
