"""Runs the simulation of examples/arbitrage.yaml: a Uniswap V3 WETH/USDC pool beside a market price that
follows a geometric Brownian motion, and the arbitrageur that trades the pool back toward the market, observed
every 10 blocks. Prints the observations, the final prices and in how many observation steps the arbitrageur
traded (only its swaps move the pool here)."""
import pathlib

import ombrelix

CONFIG = pathlib.Path(__file__).with_name("arbitrage.yaml")
DEX = "univ3_weth_usdc_500.dex_spot"
MARKET = 'common.market_spot:{pair="WETH/USDC"}'

simulator = ombrelix.SimulatorConfig.from_yaml(CONFIG.read_text()).build()
observations = simulator.run_to_dict()

dex = observations[DEX]["values"]
market = observations[MARKET]["values"]
times = observations[DEX]["block_timestamps"]
print(f"{len(observations)} observed fields, {len(times)} observations each")
print(f"{'time':>12} {'pool price':>12} {'market price':>12} {'gap':>8}")
for time, pool_price, market_price in list(zip(times, dex, market))[::10]:
    print(f"{time:>12} {pool_price:>12.2f} {market_price:>12.2f} {pool_price / market_price - 1:>8.2%}")
print()
print(f"final pool price    {dex[-1]:.2f} USDC per WETH")
print(f"final market price  {market[-1]:.2f} USDC per WETH")
moves = sum(1 for before, after in zip(dex, dex[1:]) if after != before)
print(f"arbitrage trades in {moves} of {len(dex) - 1} observation steps")
