"""Times a wallet's transfer_to followed by get_balance_of from Python, 10^5 pairs.

Run against a built module: PYTHONPATH=build/test/python python bench/python_wallet_bench.py
Each pair reads a token symbol and an amount, credits the engine wallet, and converts the balance back to a
Python int. For scale, a pair of calls of an empty Python method is timed in the same run.
"""
import timeit

import ombrelix

N = 100_000
REPEATS = 5


class Plain:
    def transfer_to(self, token, amount):
        pass

    def get_balance_of(self, token):
        pass


def pairs(w):
    for _ in range(N):
        w.transfer_to("USDC", 1)
        w.get_balance_of("USDC")


def best_us_per_pair(w):
    return min(timeit.repeat(lambda: pairs(w), number=1, repeat=REPEATS)) / N * 1e6


def main():
    metadata = {"USDC": ombrelix.TokenMetadata("USD Coin", "USDC", 6)}
    wallet = ombrelix.Wallet({"USDC": 1000}, metadata, [], "alice")
    ours = best_us_per_pair(wallet)
    plain = best_us_per_pair(Plain())
    print(f"transfer_to + get_balance_of: {ours:.3f} us per pair (best of {REPEATS} runs of {N})")
    print(f"empty Python methods:         {plain:.3f} us per pair ({ours / plain:.1f}x)")


if __name__ == "__main__":
    main()
