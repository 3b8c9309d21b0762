/*
 * Gathers one block's requests. asking_order fixes the order in which generators are asked.
 * ask_generators records each answer in a GatheringProgress. Failures are added through
 * add_failure so gathering can resume. queue_requests then sorts everything into the pool and
 * resets the progress for the next block.
 */
#include "ombrelix/simulator/mem_pool.hpp"

#include <algorithm>
#include <utility>

namespace ombrelix::simulator {

std::string LegacySimulatorMemPool::debug_text() const {
    std::string out = "LegacySimulatorMemPool { tx: [";
    for (std::size_t i = 0; i < tx.size(); ++i) {
        if (i > 0) out += ", ";
        out += tx[i].debug_text();
    }
    return out + "] }";
}

// By id, then by position (std::sort with the position as last key is a stable sort that needs no buffer).
std::vector<std::size_t> asking_order(const TxGenerators& generators) {
    // Each generator is paired with its position, which breaks ties between equal ids.
    std::vector<std::pair<GeneratorId, std::size_t>> keyed;
    keyed.reserve(generators.size());
    for (std::size_t i = 0; i < generators.size(); ++i) keyed.emplace_back(generators[i]->id(), i);
    // Example: ids "b", "a", "a" at positions 0, 1, 2 give the order 1, 2, 0.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first.view() != b.first.view() ? a.first.view() < b.first.view() : a.second < b.second;
    });
    std::vector<std::size_t> order;
    order.reserve(keyed.size());
    for (const auto& entry : keyed) order.push_back(entry.second);
    return order;
}

void GatheringProgress::add_answer(WithNextBlock<std::vector<TxRequest>> answer) {
    // The block hint is combined across every answer.
    hint = hint.combined(answer.next_block);
    // Rank restarts at 0 for each generator, so equal orders interleave generators by rank.
    std::size_t rank = 0;
    for (TxRequest& request : answer.now) add_request(rank++, std::move(request));
    ++asked;
}

void GatheringProgress::add_request(std::size_t rank, TxRequest request) {
    // Arrival is the count before the push, so it is unique and increasing.
    ranked.push_back(Ranked{total_order_key(request.order), rank, ranked.size(), std::move(request)});
}

// A failure counts as asked, so the next gathering resumes with the following generator.
void GatheringProgress::add_failure(SimulatorError failure) {
    failures.push_back(std::move(failure));
    ++asked;
}

Result<void, SimulatorError> ask_generators(GatheringProgress& progress, std::span<const std::size_t> order,
                                            TxGenerators& generators, const SimulationClock& clock, SharedState& shared,
                                            const Metrics& metrics) {
    // Resumes at `progress.asked`; a failing next() returns through OMBRELIX_TRY before
    // add_answer, leaving that generator to be asked again.
    while (progress.asked < order.size()) {
        TxGenerator& generator = *generators[order[progress.asked]];
        auto answer = OMBRELIX_TRY(generator.next(clock, shared, std::span<const TxRequest>(), metrics));
        progress.add_answer(std::move(answer));
    }
    return {};
}

Result<NextBlock, SimulatorError> queue_requests(LegacySimulatorMemPool& pool, GatheringProgress& progress) {
    // Example: generator A gives two requests at order 1.0 and B one. Sorted, they run A0 (rank 0,
    // arrival 0), B0 (rank 0, arrival 2), then A1 (rank 1).
    std::sort(progress.ranked.begin(), progress.ranked.end(), [](const auto& a, const auto& b) {
        if (a.order_key != b.order_key) return a.order_key < b.order_key;
        return a.rank != b.rank ? a.rank < b.rank : a.arrival < b.arrival;
    });
    pool.tx.clear();
    pool.tx.reserve(progress.ranked.size());
    if (!progress.failures.empty()) {
        // Copies instead of moving, and leaves progress untouched, so queueing again yields the
        // same pool and error.
        for (const auto& entry : progress.ranked) pool.tx.push_back(entry.request);
        return err(SimulatorError::Generics{progress.failures});
    }
    // On success the requests are moved out, and progress returns to its starting state.
    for (auto& entry : progress.ranked) pool.tx.push_back(std::move(entry.request));
    const NextBlock hint = progress.hint;
    progress.ranked.clear();
    progress.asked = 0;
    progress.hint = NextBlock::never();
    return hint;
}

}  // namespace ombrelix::simulator
