#include "ombrelix/simulator/mem_pool.hpp"

#include <algorithm>
#include <span>

namespace ombrelix::simulator {
namespace {

struct Ranked {
    std::uint64_t order_key;
    std::size_t rank;  // position among its generator's requests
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

    std::vector<TxGenerator*> asked;
    asked.reserve(generators.size());
    for (auto& generator : generators) asked.push_back(generator.get());
    std::stable_sort(asked.begin(), asked.end(),
                     [](const TxGenerator* a, const TxGenerator* b) { return a->id().view() < b->id().view(); });

    const SimulationClock clock(time, block);
    NextBlock hint = NextBlock::never();
    std::vector<SimulatorError> failures;
    std::vector<Ranked> ranked;
    for (TxGenerator* generator : asked) {
        auto answer = generator->next(clock, shared, std::span<const TxRequest>(pool.tx), metrics);
        if (!answer.ok()) {
            failures.push_back(std::move(answer).error());
            continue;
        }
        hint = hint.combined(answer->next_block);
        std::size_t rank = 0;
        for (TxRequest& request : answer->now) {
            const std::uint64_t key = total_order_key(request.order);
            ranked.push_back(Ranked{key, rank++, std::move(request)});
        }
    }

    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.order_key != b.order_key ? a.order_key < b.order_key : a.rank < b.rank;
    });
    pool.tx.reserve(ranked.size());
    for (Ranked& entry : ranked) pool.tx.push_back(std::move(entry.request));

    if (!failures.empty()) return err(SimulatorError::Generics{std::move(failures)});
    return hint;
}

}  // namespace ombrelix::simulator
