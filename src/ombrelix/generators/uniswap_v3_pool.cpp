/*
 * Produces the debug text of a pool and the record description that reads and writes it.
 * write_debug writes a named record with the seven plain fields in declaration order. It then
 * writes initial_balance either as Some(...) around a nested UniswapV3InitialBalance record or as
 * the raw text None. describe builds its description once, in a function-local static, and returns
 * that same reference on every later call.
 */
#include "ombrelix/generators/uniswap_v3_pool.hpp"

#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::generators {
namespace {

auto balance_debug(const protocols::UniswapV3InitialBalance& balance) {
    // The lambda holds balance by reference, so it must run while the balance is alive;
    // write_debug calls it inside the field call, while *initial_balance still exists.
    return [&balance](core::DebugFormatter& f) {
        const std::string amount = balance.amount.debug_string();
        f.record("UniswapV3InitialBalance")
            .field("amount", core::DebugRaw{amount})
            .field("unit", core::DebugRaw{balance.unit == protocols::BalanceUnit::Token0 ? "Token0" : "Token1"})
            .finish();
    };
}

}  // namespace

std::string UniswapV3Pool::debug_text() const { return core::debug_string(*this); }

void UniswapV3Pool::write_debug(core::DebugFormatter& f) const {
    // The record is kept in a variable so that initial_balance can take either form before finish
    // closes it.
    auto record = f.record("UniswapV3Pool");
    record.field("address", address)
        .field("fee_tier", fee_tier)
        .field("token0", token0)
        .field("token1", token1)
        .field("decimals0", decimals0)
        .field("decimals1", decimals1)
        .field("block_number", block_number);
    if (initial_balance) {
        record.field("initial_balance", [this](core::DebugFormatter& g) {
            g.tuple("Some").field(balance_debug(*initial_balance)).finish();
        });
    } else {
        record.field("initial_balance", core::DebugRaw{"None"});
    }
    record.finish();
}

const record::RecordDesc& describe(record::Tag<UniswapV3Pool>) {
    using T = UniswapV3Pool;
    // A function-local static is initialised once, even under concurrent first calls, and every
    // caller shares it.
    static const auto desc = record::RecordBuilder<T>("UniswapV3Pool")
                                 .field("address", &T::address)
                                 .field("fee_tier", &T::fee_tier)
                                 .field("token0", &T::token0)
                                 .field("token1", &T::token1)
                                 .field("decimals0", &T::decimals0)
                                 .field("decimals1", &T::decimals1)
                                 .field("block_number", &T::block_number)
                                 .field("initial_balance", &T::initial_balance)
                                 .full_sequence()
                                 .build();
    return desc;
}

}  // namespace ombrelix::generators
