// The cost of a transaction's checkpoint on revertible state: opening and committing a log with no change,
// and recording then undoing or committing a handful of map-entry field changes.
#include <cstdint>
#include <string>
#include <variant>

#include <benchmark/benchmark.h>

#include "ombrelix/core/change_log.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/core/revertible_map.hpp"

namespace {

using namespace ombrelix::core;

// Holds the mapped value of the benchmark's map; `revert` takes one recorded change and writes its
// saved value back into the field that change names, so undoing a log restores each field's
// earlier value.
struct Tick {
    std::int64_t liquidity = 0;
    std::int64_t fee_growth = 0;
    struct LiquidityWas {
        std::int64_t value;
    };
    struct FeeGrowthWas {
        std::int64_t value;
    };
    using Change = std::variant<LiquidityWas, FeeGrowthWas>;
    void revert(Change&& change) {
        if (auto* c = std::get_if<LiquidityWas>(&change)) {
            liquidity = c->value;
        } else {
            fee_growth = std::get<FeeGrowthWas>(change).value;
        }
    }
    // These build a change from a field's earlier value; they are passed as `set_field`'s template
    // argument next to the member they restore.
    static Change liquidity_was(std::int64_t&& v) { return LiquidityWas{v}; }
    static Change fee_growth_was(std::int64_t&& v) { return FeeGrowthWas{v}; }
};

using Ticks = RevertibleMap<int, Tick>;

Ticks make_ticks() {
    Ticks ticks;
    // This gives 1000 entries keyed 0, 60, …, 59940, where entry i has both fields set to i; key
    // 600 is entry 10.
    for (int i = 0; i < 1000; ++i) ticks[i * 60] = Tick{i, i};
    return ticks;
}

void CheckpointAndCommitWithoutChange(benchmark::State& state) {
    Ticks ticks = make_ticks();
    for (auto _ : state) {
        // The log and ref are built inside the loop, so each iteration measures opening a fresh
        // log and finishing it with nothing recorded.
        ChangeLog<ChangeOf<Ticks>> log;
        RevertibleRef<Ticks> ref(ticks, log.recorder());
        benchmark::DoNotOptimize(ref.get(600));
    }
}
BENCHMARK(CheckpointAndCommitWithoutChange);

template <bool Undo>
void SixteenFieldChanges(benchmark::State& state) {
    Ticks ticks = make_ticks();
    std::int64_t n = 0;
    for (auto _ : state) {
        ChangeLog<ChangeOf<Ticks>> log;
        RevertibleRef<Ticks> ref(ticks, log.recorder());
        for (int i = 0; i < 8; ++i) {
            // This touches the eight existing keys 0, 600, …, 4200 with two field changes each,
            // the 16 counted below; `n` keeps growing across iterations, so every write stores a
            // new value.
            auto tick = *ref.get_mut(i * 600);
            tick.set_field<&Tick::liquidity_was>(&Tick::liquidity, ++n);
            tick.set_field<&Tick::fee_growth_was>(&Tick::fee_growth, n);
        }
        // Only the Undo variant reverts the 16 recorded changes on `ticks` before the next
        // iteration.
        if (Undo) log.undo_all(ticks);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(SixteenFieldChanges<true>)->Name("SixteenFieldChangesThenUndo");
BENCHMARK(SixteenFieldChanges<false>)->Name("SixteenFieldChangesThenCommit");

void ParseComposedIdentifier(benchmark::State& state) {
    const std::string text = "pool_1.liquidity:{window=10, \"usd\", y=-1.5e3}";
    for (auto _ : state) benchmark::DoNotOptimize(parse_composed_identifier(text));
}
BENCHMARK(ParseComposedIdentifier);

}  // namespace
