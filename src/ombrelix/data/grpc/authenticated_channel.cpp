#include "ombrelix/data/grpc/authenticated_channel.hpp"

namespace ombrelix::data {

GrpcStatus cancelled_status() { return {StatusCode::Cancelled, "Cancelled", {}}; }

GrpcStatus deadline_status() { return {StatusCode::DeadlineExceeded, "Deadline Exceeded", {}}; }

Result<void, GrpcStatus> AuthenticatedChannel::check_api_key() const {
    if (!api_key_) return {};
    // The transport aborts the process on any byte outside 0x20-0x7E in a metadata value.
    for (unsigned char c : *api_key_)
        if (c < 0x20 || c > 0x7e) return err(GrpcStatus{StatusCode::InvalidArgument, "invalid api key", {}});
    return {};
}

}  // namespace ombrelix::data
