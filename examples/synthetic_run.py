"""A short synthetic simulation: a native WETH/USDC pool, a price series, two traders, a few hundred blocks.

Runs offline (synthetic blocks, no data service): the market price follows a given series, alice buys WETH with
500 USDC every 7 blocks, bob sells 0.25 WETH every 11 blocks, each swap paying a gas fee. Prints the last
observed values of a few of the run's metrics.
"""
import decimal

import ombrelix

ConstantDeviationEstimator = ombrelix.execution_cost.ConstantDeviationEstimator
ExecutionCostModel = ombrelix.execution_cost.ExecutionCostModel
FeeModel, GasPriceModel = ombrelix.fee.FeeModel, ombrelix.fee.GasPriceModel
UniswapV3NativeFactory = ombrelix.implementations.UniswapV3NativeFactory

START_BLOCK, STOP_BLOCK = 0, 300
FIRST_BLOCK_TIME = 1438269973  # the synthetic chain's block 0 (Unix seconds)
BLOCK_SECONDS = 12  # its time between blocks
SHOWN = ["common.market_spot:{pair=\"WETH/USDC\"}", "pool.dex_spot", "pool.total_volume_numeraire",
         "pool.total_fees", "alice.all.net_position", "bob.all.net_position"]


def price_series():
    """WETH in USDC: one price per 10 blocks, a slow rise with a wobble."""
    times = [FIRST_BLOCK_TIME + block * BLOCK_SECONDS for block in range(START_BLOCK, STOP_BLOCK + 1, 10)]
    prices = [2000.0 + 0.5 * i + (8.0 if i % 2 else -8.0) for i in range(len(times))]
    return times, prices


class Trader:
    """A Python transaction generator: one actor swapping a fixed amount on the pool every `every` blocks.

    The simulator may ask at blocks before the one a generator named, so the trader keeps its own schedule."""

    def __init__(self, ident, actor, every, args):
        self.ident, self.actor, self.every, self.args = ident, actor, every, args
        self.next_trade = START_BLOCK

    def id(self):
        return self.ident

    def next(self, clock, state, metrics):
        block = clock.current_block()
        if block < self.next_trade:
            return [], self.next_trade
        self.next_trade = block + self.every
        sender = state.actor_name_to_addr(self.actor)
        swap = ombrelix.TxRequest("pool", self.ident, sender, {"name": "swap", "args": self.args})
        return [swap], self.next_trade


def main():
    time = ombrelix.SimulationTime.block_range(START_BLOCK, STOP_BLOCK, False)
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_custom_process("WETH/USDC", *price_series())
    shared = ombrelix.SharedStateBuilder(spot)

    pool_state = {"Custom": {
        "symbol_token0": "WETH", "symbol_token1": "USDC", "decimals0": 18, "decimals1": 6,
        "fee_tier": decimal.Decimal("0.0005"),
        "initial_balance": {"amount": 1_000_000, "unit": "token1"},
    }}
    # The factory prints the configuration it was given and the form it reads, then builds the pool into the
    # shared state: a protocol for the simulator and the generators that come with it (none for this pool).
    pool, pool_generators = UniswapV3NativeFactory().build("pool", time, shared, pool_state)

    builder = ombrelix.SimulatorBuilder(time, shared)
    builder.add_protocol(pool)
    builder.add_tx_generators(pool_generators)
    builder.set_fee_model("pool", FeeModel.gas(150_000, GasPriceModel.constant(20.0), 2000.0))
    builder.set_execution_cost("pool", ExecutionCostModel.uniswap_constant(ConstantDeviationEstimator(0.001), True))
    builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 100_000).with_balance("WETH", 10))
    builder.add_actor(ombrelix.ActorBuilder("bob").with_balance("USDC", 100_000).with_balance("WETH", 10))
    builder.add_tx_generator(Trader("alice_buys", "alice", 7, {"amount1_in": 500}))
    builder.add_tx_generator(Trader("bob_sells", "bob", 11, {"amount0_in": 0.25}))
    builder.set_observe_all_interval(50)
    simulator = builder.build()

    metrics = simulator.run_to_dict()
    print(f"{len(metrics)} metrics observed every 50 blocks over blocks {START_BLOCK}..{STOP_BLOCK}; last values:")
    for name in SHOWN:
        print(f"  {name:40} {metrics[name]['values'][-1]:14.4f}")


if __name__ == "__main__":
    main()
