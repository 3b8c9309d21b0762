/*
 * Builds two failure texts: a gRPC failure as a prefix on the io error's text, and a missing pool
 * named by its lower-case hex address.
 */
#include "ombrelix/data/errors/query_errors.hpp"

namespace ombrelix::data {

Error grpc_status_error(const DataIoError& error) { return Error("gRPC error: " + error.text()); }

Error no_pool_error(const core::EthAddr& asset_address) {
    return Error("no pool for Asset { address: " + asset_address.lower_hex() + " }");
}

}  // namespace ombrelix::data
