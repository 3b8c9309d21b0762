// Operations per second of the decimal's hot paths: addition, multiplication, division and parsing, each
// over a small mix of realistic operands (token amounts, prices, ratios).
#include <array>
#include <string_view>

#include <benchmark/benchmark.h>

#include "ombrelix/num/decimal.hpp"

namespace {

using ombrelix::num::Decimal;

// The operands range from an 18-digit integer and small fractions to a negative value and a value
// with 11 integer and 18 fractional digits, so the paths see both short and long operands.
constexpr std::array<std::string_view, 8> kTexts = {
    "1500000000000000000", "0.0025",   "1234.5678",   "-42",
    "3.14159265358979",    "0.000001", "99999999.99", "79228162514.264337593543950335",
};

std::array<Decimal, kTexts.size()> operands() {
    std::array<Decimal, kTexts.size()> out;
    // The dereference relies on every text in kTexts parsing.
    for (std::size_t i = 0; i < kTexts.size(); ++i) out[i] = *Decimal::from_str(kTexts[i]);
    return out;
}

template <class Op>
void run_binary(benchmark::State& state, Op op) {
    const auto values = operands();
    std::size_t i = 0;
    for (auto _ : state) {
        const Decimal& a = values[i % values.size()];
        // b walks the table with stride 3 and offset 1, so it pairs differently from a. At i = 0
        // the pair is (0, 1), at i = 1 (1, 4), at i = 2 (2, 7) and at i = 3 (3, 2).
        const Decimal& b = values[(i * 3 + 1) % values.size()];
        benchmark::DoNotOptimize(op(a, b));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DecimalAdd(benchmark::State& state) {
    run_binary(state, [](const Decimal& a, const Decimal& b) { return a.checked_add(b); });
}
void BM_DecimalMultiply(benchmark::State& state) {
    run_binary(state, [](const Decimal& a, const Decimal& b) { return a.checked_mul(b); });
}
void BM_DecimalDivide(benchmark::State& state) {
    // The divisors come from the same table, and no text in it is zero.
    run_binary(state, [](const Decimal& a, const Decimal& b) { return a.checked_div(b); });
}
void BM_DecimalParse(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        // The index cycles through the eight texts, so the timing is an average over their
        // lengths.
        benchmark::DoNotOptimize(Decimal::from_str(kTexts[i % kTexts.size()]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_DecimalToString(benchmark::State& state) {
    const auto values = operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(values[i % values.size()].to_string());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_DecimalAdd);
BENCHMARK(BM_DecimalMultiply);
BENCHMARK(BM_DecimalDivide);
BENCHMARK(BM_DecimalParse);
BENCHMARK(BM_DecimalToString);

}  // namespace
