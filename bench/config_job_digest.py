"""Prints a digest of every value `run_to_dict()` gives for the example job and variants of it (every block
observed, a market far off the pool, an actor's labelled and unlabelled positions and swaps), so that a change
meant to leave results as they are can be checked bit for bit: run it against the module before and after and
compare the lines. Values are hashed as float.hex, in name order.

PYTHONPATH=build/bench/python python bench/config_job_digest.py [--values]
"""
import hashlib
import pathlib
import sys

import ombrelix

EXAMPLE = (pathlib.Path(__file__).parents[1] / "examples" / "arbitrage.yaml").read_text()
ALICE = '  - name: alice      # an empty wallet: its core generator observes "common"'
LP = """  - name: alice
    wallet: {USDC: 10000000, WETH: 5000}
    strategy:
      timed_events:
        - block_number: 3
          name: provide
          actions:
            - {action_name: wide, protocol_id: univ3_weth_usdc_500, name: mint,
               args: {price_lower: 1000, price_upper: 4000, amount0: 100, token_id: p1}}
            - {action_name: narrow, protocol_id: univ3_weth_usdc_500, name: mint,
               args: {price_lower: 1900, price_upper: 2100, amount0: 10, token_id: p2}}
            - {action_name: plain, protocol_id: univ3_weth_usdc_500, name: mint,
               args: {price_lower: 1500, price_upper: 2600, amount0: 3}}
        - block_number: 400
          name: trade
          actions:
            - {action_name: sell, protocol_id: univ3_weth_usdc_500, name: raw_swap,
               args: {zero_for_one: true, amount_specified: "2000000000000000000"}}
  - name: bob
    wallet: {USDC: 50000, WETH: 0}"""


def variants():
    yield "example", EXAMPLE
    yield "example 20,000 blocks", EXAMPLE.replace("timestamp_end: 1438281973", f"timestamp_end: {1438269973 + 12 * 20000}")
    yield "every block, volatile", (EXAMPLE.replace("block_step_metrics: 10", "block_step_metrics: 1")
                                    .replace("vol: 0.8", "vol: 100"))
    yield "liquidity providers", EXAMPLE.replace(ALICE, LP)
    yield "liquidity providers, every 7 blocks", (EXAMPLE.replace(ALICE, LP).replace("block_step_metrics: 10", "block_step_metrics: 7")
                                                  .replace("arbitrage_block_frequency: 1", "arbitrage_block_frequency: 3"))


def digest(result):
    h = hashlib.sha256()
    for name in sorted(result):
        series = result[name]
        h.update(name.encode())
        h.update(repr(series["block_timestamps"]).encode())
        h.update(" ".join(float(v).hex() for v in series["values"]).encode())
    return h.hexdigest()[:16]


def main():
    show = "--values" in sys.argv
    for label, text in variants():
        result = ombrelix.SimulatorConfig.from_yaml(text).build().run_to_dict()
        count = sum(len(s["values"]) for s in result.values())
        print(f"{label:40} {len(result):3} fields {count:8} values  {digest(result)}")
        if show:
            for name in sorted(result):
                print(f"  {name}: {result[name]['values'][-1]!r}")


if __name__ == "__main__":
    main()
