#pragma once
// A JSON-RPC client of one Ethereum node over a transport stack. Request ids count from 0 per client, so
// that a run that repeats its requests repeats their ids. Errors are general errors whose source is an
// `RpcError` (what failed: the transport, the node's error answer, or the answer's content).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/node/slot0.hpp"
#include "ombrelix/data/node/transport.hpp"

namespace ombrelix::data::node {

struct RpcError {
    enum class Kind : std::uint8_t { Transport, Node, Answer };
    Kind kind = Kind::Transport;
    TransportError::Kind transport_kind = TransportError::Kind::Connection;  // Transport only
    std::int64_t node_code = 0;                                              // Node only
    std::string text;
};

class JsonRpcClient {
public:
    explicit JsonRpcClient(std::shared_ptr<Transport> transport);

    // The raw JSON text of the result of `method` with `params` (raw JSON text, or none).
    Result<std::string, Error> request(std::string method, std::optional<std::string> params,
                                       std::stop_token stop = {});

    // eth_call of `call` at `block`: the returned bytes ("invalid hex in result" when they are no "0x" hex).
    Result<std::vector<std::uint8_t>, Error> eth_call(const CallRequest& call, std::uint64_t block,
                                                      std::stop_token stop = {});
    // eth_getBlockByNumber(block, false): the block's raw JSON, or none when the node has no such block.
    Result<std::optional<std::string>, Error> eth_get_block_by_number(std::uint64_t block, std::stop_token stop = {});

    const std::shared_ptr<Transport>& transport() const { return transport_; }

private:
    std::shared_ptr<Transport> transport_;
    std::atomic<std::uint64_t> next_id_{0};
};

// The parameters of an eth_call: [{"to":"0x<40 hex>","data":"0x<hex>"},"0x<block in hex>"].
std::string eth_call_params(const CallRequest& call, std::uint64_t block);

}  // namespace ombrelix::data::node
