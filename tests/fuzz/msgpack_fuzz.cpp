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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto v = record::from_msgpack<record::Value>(bytes); v.ok()) {
        fuzz::check_msgpack_round_trip(v.value());
        // JSON nests at most 128 deep when read, MessagePack 1024: only the writing is checked here.
        (void)record::to_json(v.value());
    }
    fuzz::check_round_trips(record::from_msgpack<std::vector<data::UniswapV3PoolCallsRowData>>(bytes));
    fuzz::check_round_trips(record::from_msgpack<std::vector<data::UniswapV3PoolLiquidityPositionsRowData>>(bytes));
    fuzz::check_round_trips(record::from_msgpack<uniswap_v3::UniswapV3State>(bytes));
    fuzz::check_round_trips(record::from_msgpack<simulator::Wallet>(bytes));
    return 0;
}
