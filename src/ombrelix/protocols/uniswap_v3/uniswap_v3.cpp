/*
 * Reads, writes and prints the native pool record. One description, built on first use, serves
 * both record_read and record_write, so the two agree on keys and order. After a read, the fee and
 * the tick spacing go through PoolParameters::check, and a failure becomes a read error from the
 * reader. Debug output prints the large integers and the initial state from their own text.
 */
#include "ombrelix/protocols/uniswap_v3/uniswap_v3.hpp"

#include <array>
#include <optional>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/pair_form.hpp"
#include "ombrelix/num/int_form.hpp"
#include "ombrelix/num/uint_form.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_form.hpp"

namespace ombrelix::protocols {
namespace {

const record::RecordDesc& pool_desc() {
    static const auto desc = record::RecordBuilder<UniswapV3>("UniswapV3")
                                 .field("id", &UniswapV3::id)
                                 .field("token", &UniswapV3::token)
                                 .field("token_decimals", &UniswapV3::token_decimals)
                                 .field("fee", &UniswapV3::fee)
                                 .field("tick_spacing", &UniswapV3::tick_spacing, record::with<num::IntForm<24>>)
                                 .field("max_liquidity_per_tick", &UniswapV3::max_liquidity_per_tick)
                                 .field("initial_state", &UniswapV3::initial_state)
                                 .build();
    return desc;
}

template <class T>
auto pair_debug(const core::Pair<T>& pair) {
    // The lambda captures the pair by reference, so it must be used while the pair is alive; in
    // write_debug, the pool owns the pair for the whole call.
    return [&pair](core::DebugFormatter& f) { f.tuple("Pair").field(pair.first).field(pair.second).finish(); };
}

}  // namespace

fields::Whitelist UniswapV3::token_whitelist() const {
    const std::array<core::TokenSymbol, 2> symbols{token.first, token.second};
    return fields::Whitelist::from_symbols(symbols);
}

std::string UniswapV3::debug_text() const { return core::debug_string(*this); }

void UniswapV3::write_debug(core::DebugFormatter& f) const {
    // The fee and the cap print as their to_string text, and the initial state as its own debug
    // text, passed through DebugRaw.
    const std::string fee_text = fee.to_string();
    const std::string max_liquidity_text = max_liquidity_per_tick.to_string();
    const std::string state_text = initial_state.debug_text();
    f.record("UniswapV3")
        .field("id", id)
        .field("token", pair_debug(token))
        .field("token_decimals", pair_debug(token_decimals))
        .field("fee", core::DebugRaw{fee_text})
        .field("tick_spacing", tick_spacing)
        .field("max_liquidity_per_tick", core::DebugRaw{max_liquidity_text})
        .field("initial_state", core::DebugRaw{state_text})
        .finish();
}

Result<UniswapV3, record::ReadError> record_read(record::Reader& r, record::Tag<UniswapV3>) {
    std::optional<UniswapV3> pool;
    OMBRELIX_TRY(record::build_record(r, pool_desc(), &pool));
    const auto valid =
        uniswap_v3::PoolParameters::check(static_cast<std::uint32_t>(pool->fee.low_u64()), pool->tick_spacing);
    if (!valid.ok()) return err(r.error(valid.error().text()));
    return std::move(*pool);
}

// Writing uses the same description as reading, so what is written reads back under the same keys;
// no parameter check runs on the way out.
void record_write(record::Writer& w, const UniswapV3& value) { record::write_record(w, pool_desc(), &value); }

}  // namespace ombrelix::protocols
