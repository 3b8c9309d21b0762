#pragma once
// The protocol object of one native Uniswap V3 pool: its identifier, its tokens with their decimals, the
// fee, the tick spacing, the cap on the liquidity that may reference one tick, and the state a run starts
// from. The live state is a separate UniswapV3State, kept under `id` among the shared state's protocol
// states; UniswapV3Native puts this record behind the simulator's protocol interface.
#include <cstdint>
#include <string>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/fields/whitelist.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/uniswap_v3/pool/pool_parameters.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::protocols {

struct UniswapV3 {
    core::IdentifierOrAddr id;
    core::Pair<core::TokenSymbol> token;      // token0, token1
    core::Pair<std::uint8_t> token_decimals;  // of token0, token1
    num::Uint<24> fee;                        // in pips: 500 is 0.05 %
    std::int32_t tick_spacing = 1;            // i24
    num::U128 max_liquidity_per_tick;
    uniswap_v3::UniswapV3State initial_state;

    // The constants the pool's state transitions read, as they stand (the fee and the tick spacing are
    // checked where a pool is built or read).
    uniswap_v3::PoolParameters parameters() const {
        return {static_cast<std::uint32_t>(fee.low_u64()), tick_spacing, max_liquidity_per_tick};
    }
    // The pool's tokens as a whitelist: token0, then token1 unless it is the same symbol.
    fields::Whitelist token_whitelist() const;

    // UniswapV3 { id: .., token: Pair(TokenSymbol(..), ..), token_decimals: Pair(6, 18), fee: 500,
    // tick_spacing: 10, max_liquidity_per_tick: .., initial_state: UniswapV3State { .. } }.
    std::string debug_text() const;
    void write_debug(core::DebugFormatter& f) const;

    friend bool operator==(const UniswapV3&, const UniswapV3&) = default;
};

// The record "UniswapV3" with its seven fields in order (also read from the sequence of seven): `fee` and
// `max_liquidity_per_tick` as the pool's unsigned integers ("0xbb8"; 3 and 16 bytes in MessagePack),
// `tick_spacing` as decimal text in every format, `initial_state` as the pool state's record. A fee or
// tick spacing no pool runs with fails the read with "Invalid pool: ..." (PoolParameters::check).
Result<UniswapV3, record::ReadError> record_read(record::Reader& r, record::Tag<UniswapV3>);
void record_write(record::Writer& w, const UniswapV3& value);

}  // namespace ombrelix::protocols
