#include "ombrelix/simulator/mem_pool.hpp"

#include <algorithm>
#include <span>
#include <utility>

namespace ombrelix::simulator {
namespace {

struct Ranked {
    std::uint64_t order_key;
    std::size_t rank;     // position among its generator's requests
    std::size_t arrival;  // position among all requests gathered: the last key keeps the sort stable
    TxRequest request;
};

}  // namespace

std::string LegacySimulatorMemPool::debug_text() const {
    std::string out = "LegacySimulatorMemPool { tx: [";
    for (std::size_t i = 0; i < tx.size(); ++i) {
        if (i > 0) out += ", ";
        out += tx[i].debug_text();
    }
    return out + "] }";
}

Result<NextBlock, SimulatorError> gather_requests(LegacySimulatorMemPool& pool, const SimulationTime& time,
                                                  std::uint64_t block, const Metrics& metrics, SharedState& shared,
                                                  std::vector<std::unique_ptr<TxGenerator>>& generators) {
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
    NextBlock hint = NextBlock::never();
    std::vector<SimulatorError> failures;
    std::vector<Ranked> ranked;
    for (const auto& [generator, position] : asked) {
        auto answer = generator->next(clock, shared, std::span<const TxRequest>(pool.tx), metrics);
        if (!answer.ok()) {
            failures.push_back(std::move(answer).error());
            continue;
        }
        hint = hint.combined(answer->next_block);
        std::size_t rank = 0;
        for (TxRequest& request : answer->now) {
            const std::uint64_t key = total_order_key(request.order);
            ranked.push_back(Ranked{key, rank++, ranked.size(), std::move(request)});
        }
    }

    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.order_key != b.order_key) return a.order_key < b.order_key;
        return a.rank != b.rank ? a.rank < b.rank : a.arrival < b.arrival;
    });
    pool.tx.reserve(ranked.size());
    for (Ranked& entry : ranked) pool.tx.push_back(std::move(entry.request));

    if (!failures.empty()) return err(SimulatorError::Generics{std::move(failures)});
    return hint;
}

}  // namespace ombrelix::simulator
