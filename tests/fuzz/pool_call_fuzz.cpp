// Pool-call data as the chain gives it: decoded against the pool's interface, then read as the call's
// arguments for the replay.
#include <cstdint>
#include <span>

#include "fuzz_check.hpp"
#include "ombrelix/data/abi/contract_abi.hpp"
#include "ombrelix/data/abi/pool_call_decoder.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_call.hpp"

using namespace ombrelix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const data::ContractAbi& abi = *data::uniswap_v3_pool_abi().value();
    const auto call = data::decode_pool_call(abi, std::span<const std::uint8_t>(data, size));
    if (!call.ok()) return 0;
    fuzz::check_json_round_trip(call->arguments);
    // The decoder writes every argument the replay reads.
    OMBRELIX_FUZZ_CHECK(data::read_call_arguments(call->kind, call->arguments).ok());
    return 0;
}
