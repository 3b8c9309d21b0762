#include "ombrelix/simulator/mem_pool.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "ombrelix/core/caller_interrupt.hpp"

namespace ombrelix::simulator {

std::string LegacySimulatorMemPool::debug_text() const {
    std::string out = "LegacySimulatorMemPool { tx: [";
    for (std::size_t i = 0; i < tx.size(); ++i) {
        if (i > 0) out += ", ";
        out += tx[i].debug_text();
    }
    return out + "] }";
}

Result<std::optional<NextBlock>, SimulatorError> gather_requests(LegacySimulatorMemPool& pool,
                                                                 const SimulationTime& time, std::uint64_t block,
                                                                 const Metrics& metrics, SharedState& shared,
                                                                 std::vector<std::unique_ptr<TxGenerator>>& generators,
                                                                 GatheringProgress& progress) {
    using Ranked = GatheringProgress::Ranked;
    pool.tx.clear();

    // Generators by id, then by position (std::sort with the position as last key is a stable sort that needs
    // no buffer: this runs at every block).
    std::vector<std::pair<TxGenerator*, std::size_t>> asked;
    asked.reserve(generators.size());
    for (std::size_t i = 0; i < generators.size(); ++i) asked.emplace_back(generators[i].get(), i);
    std::sort(asked.begin(), asked.end(), [](const auto& a, const auto& b) {
        const GeneratorId id_a = a.first->id();
        const GeneratorId id_b = b.first->id();
        return id_a.view() != id_b.view() ? id_a.view() < id_b.view() : a.second < b.second;
    });

    const SimulationClock clock(time, block);
    for (; progress.asked < asked.size(); ++progress.asked) {
        TxGenerator* generator = asked[progress.asked].first;
        auto answer = generator->next(clock, shared, std::span<const TxRequest>(pool.tx), metrics);
        if (!answer.ok()) {
            if (core::caller_interrupted()) return std::optional<NextBlock>();
            progress.failures.push_back(std::move(answer).error());
            continue;
        }
        progress.hint = progress.hint.combined(answer->next_block);
        std::size_t rank = 0;
        for (TxRequest& request : answer->now) {
            const std::uint64_t key = total_order_key(request.order);
            progress.ranked.push_back(Ranked{key, rank++, progress.ranked.size(), std::move(request)});
        }
    }

    GatheringProgress done = std::exchange(progress, {});
    std::sort(done.ranked.begin(), done.ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.order_key != b.order_key) return a.order_key < b.order_key;
        return a.rank != b.rank ? a.rank < b.rank : a.arrival < b.arrival;
    });
    pool.tx.reserve(done.ranked.size());
    for (Ranked& entry : done.ranked) pool.tx.push_back(std::move(entry.request));

    if (!done.failures.empty()) return err(SimulatorError::Generics{std::move(done.failures)});
    return std::optional(done.hint);
}

}  // namespace ombrelix::simulator
