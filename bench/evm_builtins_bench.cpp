// Nanoseconds per call of the EVM host functions on their hot paths: ADDMOD, MULMOD and EXP on random
// 256-bit operands, KECCAK256 of 64 bytes found in the memo and computed, SSTORE through the test host,
// CALLDATACOPY of 1 KiB.
#include <benchmark/benchmark.h>

#include <random>

#include "evm/test_host.hpp"

using namespace ombrelix::evm::testing;

namespace {

// Each of the four 64-bit limbs is drawn from the generator. Each benchmark uses a fixed seed, so
// the operands repeat from run to run.
StackWord random_word(std::mt19937_64& rng) { return StackWord{{rng(), rng(), rng(), rng()}}; }

void BM_Addmod(benchmark::State& state) {
    std::mt19937_64 rng(1);
    const StackWord a = random_word(rng), b = random_word(rng), n = random_word(rng);
    for (auto _ : state) {
        // ops is rebuilt every iteration because the call writes its result into it. ops[0] is
        // kept from being optimised away.
        StackWord ops[3] = {n, b, a};
        __morvex_builtin_addmod(ops);
        benchmark::DoNotOptimize(ops[0]);
    }
}
BENCHMARK(BM_Addmod);

void BM_Mulmod(benchmark::State& state) {
    std::mt19937_64 rng(2);
    const StackWord a = random_word(rng), b = random_word(rng), n = random_word(rng);
    for (auto _ : state) {
        StackWord ops[3] = {n, b, a};
        __morvex_builtin_mulmod(ops);
        benchmark::DoNotOptimize(ops[0]);
    }
}
BENCHMARK(BM_Mulmod);

void BM_Exp(benchmark::State& state) {
    std::mt19937_64 rng(3);
    const StackWord base = random_word(rng), exponent = random_word(rng);
    Frame f;
    for (auto _ : state) {
        // Gas is refilled every iteration so that the charged cost can never exhaust it, however
        // many iterations run.
        f.gas.remaining = 1'000'000;
        StackWord ops[2] = {exponent, base};
        benchmark::DoNotOptimize(__morvex_builtin_exp(&f.ctx, ops, MORVEX_LONDON));
    }
}
BENCHMARK(BM_Exp);

void BM_Keccak64MemoHit(benchmark::State& state) {
    Frame f;
    // Memory is grown to 64 bytes before timing, so the hashed range is in bounds and no growth is
    // timed.
    __morvex_builtin_resize_memory(&f.ctx, 64);
    for (auto _ : state) {
        f.gas.remaining = 1'000'000;
        // The same 64 bytes are hashed every time, so every iteration after the first is answered
        // by the memo.
        StackWord ops[2] = {word(64), word(0)};
        benchmark::DoNotOptimize(__morvex_builtin_keccak256(&f.ctx, ops));
    }
}
BENCHMARK(BM_Keccak64MemoHit);

void BM_Keccak64MemoMiss(benchmark::State& state) {
    Frame f;
    __morvex_builtin_resize_memory(&f.ctx, 64);
    // The counter starts at a fixed value, so the sequence of inputs is the same on every run.
    std::uint64_t counter = 0x5eed'0000'0000'0000;
    for (auto _ : state) {
        f.gas.remaining = 1'000'000;
        std::memcpy(f.memory.bytes.data, &++counter, sizeof counter);  // a new input each time
        StackWord ops[2] = {word(64), word(0)};
        benchmark::DoNotOptimize(__morvex_builtin_keccak256(&f.ctx, ops));
    }
}
BENCHMARK(BM_Keccak64MemoMiss);

void BM_SstoreTestHost(benchmark::State& state) {
    Frame f;
    std::uint64_t v = 0;
    for (auto _ : state) {
        f.gas.remaining = 1'000'000;
        // One operand stays at 7 while the other grows each iteration, so no two stores are
        // identical.
        StackWord ops[2] = {word(++v), word(7)};
        benchmark::DoNotOptimize(__morvex_builtin_sstore(&f.ctx, ops, MORVEX_LONDON));
    }
}
BENCHMARK(BM_SstoreTestHost);

void BM_Calldatacopy1KiB(benchmark::State& state) {
    Frame f;
    // Calldata is 1 KiB of 0x5a, and memory is grown to 1 KiB before timing, so only the copy
    // itself is timed.
    f.set_input(std::vector<std::uint8_t>(1024, 0x5a));
    __morvex_builtin_resize_memory(&f.ctx, 1024);
    for (auto _ : state) {
        f.gas.remaining = 1'000'000;
        StackWord ops[3] = {word(1024), word(0), word(0)};
        benchmark::DoNotOptimize(__morvex_builtin_calldatacopy(&f.ctx, ops));
    }
}
BENCHMARK(BM_Calldatacopy1KiB);

}  // namespace
