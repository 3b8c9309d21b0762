#pragma once
// The requests of one block in execution order. Gathering asks every generator (in ascending order of their
// ids) and sorts all requests by `order` (IEEE total order: negative NaNs first, -0 before +0, positive NaNs
// last), then by each request's rank within its generator; the sort is stable, so equal keys keep the
// generators' order. With equal orders the block interleaves the generators.
//
// The generators are asked in turn and what they answered is kept in a GatheringProgress, so that a gathering
// stopped by a failure goes on with the generator that failed: the step tells an interrupt (the generator is
// asked again) from the generator's own failure (kept, and the next generator asked). No generator is asked
// twice for a block it answered, and no answer is lost.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/simulator/metrics.hpp"
#include "ombrelix/simulator/next_block.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/simulator/tx_generator.hpp"
#include "ombrelix/simulator/tx_request.hpp"

namespace ombrelix::simulator {

class SharedState;

struct LegacySimulatorMemPool {
    std::vector<TxRequest> tx;

    // LegacySimulatorMemPool { tx: [...] }.
    std::string debug_text() const;
};

// The key that orders doubles as IEEE 754 totalOrder does, as an unsigned integer.
constexpr std::uint64_t total_order_key(double value) noexcept {
    const auto bits = __builtin_bit_cast(std::uint64_t, value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// How far the gathering of one block went: how many generators, in the order they are asked, gave their
// answer (or their failure), and what they gave.
struct GatheringProgress {
    struct Ranked {
        std::uint64_t order_key;
        std::size_t rank;     // position among its generator's requests
        std::size_t arrival;  // position among all requests gathered: the last key keeps the sort stable
        TxRequest request;
    };
    std::size_t asked = 0;
    NextBlock hint = NextBlock::never();
    std::vector<SimulatorError> failures;
    std::vector<Ranked> ranked;

    // A generator's requests, in its own order, and its hint.
    void add_answer(WithNextBlock<std::vector<TxRequest>> answer);
    void add_request(std::size_t rank, TxRequest request);
    // The failure of the generator being asked, reported with the others once every generator answered.
    void add_failure(SimulatorError failure);
};

// The generators' positions in the order they are asked: by id, then by position.
std::vector<std::size_t> asking_order(const TxGenerators& generators);

// Asks the generators not yet asked for the clock's block, in `order`, keeping their answers in `progress`. The
// first that fails ends it with its failure, `progress.asked` still at that generator.
Result<void, SimulatorError> ask_generators(GatheringProgress& progress, std::span<const std::size_t> order,
                                            TxGenerators& generators, const SimulationClock& clock, SharedState& shared,
                                            const Metrics& metrics);

// Fills `pool` with the gathered requests in execution order, empties `progress` and returns the earliest hint
// of the generators. Generators that failed are all reported together (Generics, in the order they were asked)
// after the others' requests are in the pool; `progress` keeps them all, so that queueing again does the same.
Result<NextBlock, SimulatorError> queue_requests(LegacySimulatorMemPool& pool, GatheringProgress& progress);

}  // namespace ombrelix::simulator
