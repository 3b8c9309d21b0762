#include "ombrelix/data/io/query_errors.hpp"

namespace ombrelix::data {

Error grpc_status_error(const DataIoError& error) { return Error("gRPC error: " + error.text()); }

Error stream_error(const GrpcStatus& status) { return Error("stream error: " + status.text()); }

Error no_block_for_timestamp_error(const record::UtcDateTime& instant) {
    // The seconds already count whole seconds towards the past; the nanoseconds only add to them.
    return Error("No block found for timestamp " + std::to_string(instant.seconds));
}

Error no_block_before_timestamp_error(const record::UtcDateTime& instant) {
    return Error("No block found before timestamp " + record::format_utc_text(instant));
}

Error no_pool_error(const core::EthAddr& asset_address) {
    return Error("no pool for Asset { address: " + asset_address.lower_hex() + " }");
}

}  // namespace ombrelix::data
