// Decimal text of integers of any size, both ways, at lengths from a token amount to 200,000 digits.
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "ombrelix/num/big_uint.hpp"

namespace {

using ombrelix::num::BigUint;

// The generator is seeded with the length, so each length gives the same digits on every run. The
// first digit is forced to '7' so the text never starts with a zero.
std::string digits(std::size_t length) {
    std::mt19937_64 random(length);
    std::string text(length, '0');
    for (char& c : text) c = char('0' + random() % 10);
    text[0] = '7';
    return text;
}

void BM_BigUintToString(benchmark::State& state) {
    // The value is parsed before the timed loop, so only the conversion back to text is measured.
    // The dereference relies on the all-digit text from digits() parsing.
    const BigUint value = *BigUint::parse(digits(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(value.to_string());
}
BENCHMARK(BM_BigUintToString)->Arg(40)->Arg(1'000)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMicrosecond);

void BM_BigUintParse(benchmark::State& state) {
    const std::string text = digits(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(BigUint::parse(text));
}
BENCHMARK(BM_BigUintParse)->Arg(40)->Arg(1'000)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMicrosecond);

}  // namespace
