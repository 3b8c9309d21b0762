#pragma once
// The requests of one block in execution order. Gathering empties the pool, asks every generator (in
// ascending order of their ids) and sorts all requests by `order` (IEEE total order: negative NaNs first,
// -0 before +0, positive NaNs last), then by each request's rank within its generator; the sort is stable,
// so equal keys keep the generators' order. With equal orders the block interleaves the generators.
//
// A generator that fails while the caller is interrupted (Ctrl-C inside its Python `next`) ends the gathering
// there: the answers so far stay in its progress, and gathering again goes on with the interrupted generator,
// so no generator is asked twice for a block it answered and no answer is lost.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/simulator/metrics.hpp"
#include "ombrelix/simulator/next_block.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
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
};

// Fills `pool` with the requests of every generator for `block`, in execution order, and returns the
// earliest hint of the generators; `progress` starts empty and is left empty. Generators that fail are all
// reported together (Generics, in the order they were asked) after the others' requests are in the pool.
// None when an interrupt ended it: `progress` holds what was gathered, and the pool is left empty.
Result<std::optional<NextBlock>, SimulatorError> gather_requests(LegacySimulatorMemPool& pool,
                                                                 const SimulationTime& time, std::uint64_t block,
                                                                 const Metrics& metrics, SharedState& shared,
                                                                 std::vector<std::unique_ptr<TxGenerator>>& generators,
                                                                 GatheringProgress& progress);

}  // namespace ombrelix::simulator
