#pragma once
// A fresh pool state and a change log for the pool's state-transition tests.
#include <memory>

#include "ombrelix/core/change_log.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::uniswap_v3::testing {

// The change log of one transaction after another: commit() drops the records, undo_all() reverts them.
template <class T>
class Checkpoint {
public:
    using Log = core::ChangeLog<core::ChangeOf<T>>;

    core::ChangeRecorder<core::ChangeOf<T>> recorder() { return log_->recorder(); }
    core::RevertibleRef<T> ref(T& value) { return core::RevertibleRef<T>(value, recorder()); }
    std::size_t size() const { return log_->size(); }
    bool empty() const { return log_->empty(); }
    void commit() { log_ = std::make_unique<Log>(); }
    void undo_all(T& value) { log_->undo_all(value); }

private:
    std::unique_ptr<Log> log_ = std::make_unique<Log>();
};

using ChangeLog = Checkpoint<UniswapV3State>;

inline constexpr std::int64_t kTime = 1700000000;

inline const core::EthAddr kAlice{{0xa1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}};

// A pool of USDC and WETH at the price of `tick` (default 1.0), unlocked, with its first observation at kTime.
inline UniswapV3State fresh_pool(const U160& sqrt_price_x96 = Q96.truncate<160>(), std::int32_t tick = 0) {
    UniswapV3State state;
    state.metrics_collector.tokens = {core::SharedStr("USDC"), core::SharedStr("WETH")};
    state.slot0.sqrt_price_x96 = sqrt_price_x96;
    state.slot0.tick = tick;
    state.slot0.observation_cardinality = 1;
    state.slot0.observation_cardinality_next = 1;
    state.slot0.unlocked = true;
    state.observations[0] = Observation{std::uint32_t(kTime), {}, {}, true};
    return state;
}

inline U128 u128(const char* text) { return *U128::parse(text); }
inline U256 u256(const char* text) { return *U256::parse(text); }

}  // namespace ombrelix::uniswap_v3::testing
