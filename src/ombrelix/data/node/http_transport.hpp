#pragma once
// The bottom of the node client's stack: each request packet is one HTTP POST of its JSON to the node's
// URL (libcurl; the system's TLS and certificate store for https). A connection must be made within 10 s,
// an attempt must end within 60 s (OMBRELIX_RPC_TIMEOUT_MS overrides it) and an answer may hold at most
// 256 MiB, counted after inflation (OMBRELIX_RPC_MAX_BODY_BYTES overrides it; the transfer ends as soon as
// the answer goes beyond it). The texts of its errors never hold the URL or the API key.
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ombrelix/data/config/endpoint_secrets.hpp"
#include "ombrelix/data/node/transport.hpp"

namespace ombrelix::data::node {

struct HttpSettings {
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds attempt_timeout{60'000};
    std::size_t max_body_bytes = 256 * 1024 * 1024;  // beyond it: "the node's answer exceeds N bytes (...)"

    // The defaults, with OMBRELIX_RPC_TIMEOUT_MS (a positive whole number of milliseconds) for the attempt and
    // OMBRELIX_RPC_MAX_BODY_BYTES (a positive whole number of bytes) for the answer; a value that cannot be
    // used keeps the default, with a warning (`util::env_count`).
    static HttpSettings from_env();
};

class HttpTransport final : public Transport {
public:
    // `api_key` is the key inside `url`; both serve only to scrub error texts (`EndpointSecrets::of_url`).
    HttpTransport(std::string url, const std::optional<std::string>& api_key, HttpSettings settings = {});
    ~HttpTransport() override;

    Result<ResponsePacket, TransportError> call(const RequestPacket& request, std::stop_token stop = {}) override;

private:
    struct Handle;
    std::unique_ptr<Handle> take_handle();
    void give_back(std::unique_ptr<Handle> handle);

    std::string url_;
    EndpointSecrets secrets_;
    HttpSettings settings_;
    std::mutex idle_mutex_;
    std::vector<std::unique_ptr<Handle>> idle_;  // easy handles kept for their open connections
};

}  // namespace ombrelix::data::node
