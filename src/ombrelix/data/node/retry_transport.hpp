#pragma once
// The rate-limit layer of the node client: a request the node refuses for its rate (HTTP 429, or the
// JSON-RPC error codes 429 and -32005) is sent again after the node's Retry-After seconds, else after
// 1,000 ms, at most 10 times; then it fails with "Max retries exceeded " and the last refusal's text.
// Every attempt also takes one unit from a budget of 500 units per second. Other answers and errors pass
// through at once.
#include <chrono>
#include <memory>
#include <mutex>

#include "ombrelix/data/node/transport.hpp"

namespace ombrelix::data::node {

struct RetrySettings {
    int max_retries = 10;
    std::chrono::milliseconds initial_backoff{1000};
    double units_per_second = 500;
};

class RetryTransport final : public Transport {
public:
    RetryTransport(std::shared_ptr<Transport> inner, RetrySettings settings = {});

    Result<ResponsePacket, TransportError> call(const RequestPacket& request, std::stop_token stop = {}) override;

private:
    // Waits for a unit of the budget; false when stopped meanwhile.
    bool take_unit(const std::stop_token& stop);

    std::shared_ptr<Transport> inner_;
    RetrySettings settings_;
    std::mutex budget_mutex_;
    double units_;
    std::chrono::steady_clock::time_point refilled_;
};

// Waits `duration` unless a stop is requested first; false when stopped.
bool wait_unless_stopped(std::chrono::steady_clock::duration duration, const std::stop_token& stop);

}  // namespace ombrelix::data::node
