#pragma once
// The collector's updates after each pool action, written through the pool state's recording reference so
// that a failed transaction undoes them with the pool. Times come from the clock and the numeraire price of
// token1 from a small source, read only when an owned position changes.
#include <cstdint>
#include <optional>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::uniswap_v3 {

// The price of token1 in the numeraire at the current block.
class NumerairePrice {
public:
    virtual ~NumerairePrice() = default;
    virtual Result<double, Error> token1_price() const = 0;
};

// A mint (added) or burn of `amount` liquidity over (owner, range), and the pool's position after it.
struct CollectorPositionChange {
    std::optional<core::EthAddr> owner;
    TickRange range;
    U128 amount;
    bool added = false;
    std::optional<Position> position_after;
    std::optional<core::SharedStr> label;
};

// What a swap hands the collector: the fee in the input token, the input amount, and the pool after it.
struct CollectorSwap {
    bool zero_for_one = false;
    U256 amount_in;
    U256 fee;
    std::int32_t tick = 0;
    U128 liquidity;
    U160 sqrt_price_x96;
};

// Net liquidity, in-range liquidity, the owner's position record with its fees, tranches and label, then
// the loss-versus-rebalancing of every position and of the pool.
Result<void, Error> collector_on_position_change(UniswapV3StateRef& state, const CollectorPositionChange& change,
                                                 const core::BlockClock& clock, std::uint64_t block,
                                                 const NumerairePrice& numeraire);

// Volumes and fees, the pool's last tick, liquidity and price, and the loss-versus-rebalancing. Returns the
// owned positions with liquidity whose range meets the ticks the swap moved across.
Result<std::vector<std::pair<core::EthAddr, TickRange>>, Error> collector_on_swap(UniswapV3StateRef& state,
                                                                                  const CollectorSwap& swap,
                                                                                  const core::BlockClock& clock,
                                                                                  std::uint64_t block);

// A collect of `collected` from a tracked position: owed tokens go down, fees are paid out last.
void collector_on_collect(UniswapV3StateRef& state, const core::Pair<U128>& collected, const core::EthAddr& owner,
                          const TickRange& range);

}  // namespace ombrelix::uniswap_v3
