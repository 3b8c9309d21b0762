// MessagePack bodies (cache files, pickled states): into the generic value and a few stored records, then
// written and read back; the generic value is also written as JSON, which must refuse what it cannot hold.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_calls_row_data.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_liquidity_positions_row_data.hpp"
#include "ombrelix/simulator/wallet_form.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_form.hpp"

using namespace ombrelix;

namespace {

template <class T>
void read_and_round_trip(std::span<const std::uint8_t> bytes) {
    const auto v = record::from_msgpack<T>(bytes);
    if (!v.ok()) return;
    fuzz::check_msgpack_round_trip(v.value());
    fuzz::check_json_round_trip(v.value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto v = record::from_msgpack<record::Value>(bytes); v.ok()) {
        fuzz::check_msgpack_round_trip(v.value());
        // JSON nests at most 128 deep when read, MessagePack 1024: only the writing is checked here.
        (void)record::to_json(v.value());
    }
    read_and_round_trip<std::vector<data::UniswapV3PoolCallsRowData>>(bytes);
    read_and_round_trip<std::vector<data::UniswapV3PoolLiquidityPositionsRowData>>(bytes);
    read_and_round_trip<uniswap_v3::UniswapV3State>(bytes);
    read_and_round_trip<simulator::Wallet>(bytes);
    return 0;
}
