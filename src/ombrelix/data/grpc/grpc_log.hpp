#pragma once
// The gRPC library's own log lines go to our logging facade, target "grpc", instead of stderr.

namespace ombrelix::data {

// Idempotent; called before the library is first used.
void route_grpc_logs();

}  // namespace ombrelix::data
