/*
 * Runs an actor that submits transactions queued from elsewhere. PendingRequests is a
 * mutex-guarded queue, shared through a shared_ptr, that mirrors its length into an atomic after
 * each change. Actor::next takes everything queued at each step and asks to run again in the
 * following block. Metric names given at construction are parsed into fields by initialize(), then
 * reported each step through required_observables().
 */
#include "ombrelix/simulator/actor.hpp"

#include <utility>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::simulator {

void PendingRequests::push(TxRequest request) {
    const std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    // The count is mirrored after every change, with release order, so it matches the queue as it
    // stands when the lock is released.
    size_.store(requests_.size(), std::memory_order_release);
}

void PendingRequests::push_all(std::vector<TxRequest> requests) {
    const std::lock_guard lock(mutex_);
    // An empty queue takes the whole vector by swap. Otherwise the new requests go after the
    // queued ones, keeping their order.
    if (requests_.empty()) {
        requests_.swap(requests);
    } else {
        for (TxRequest& request : requests) requests_.push_back(std::move(request));
    }
    size_.store(requests_.size(), std::memory_order_release);
}

std::vector<TxRequest> PendingRequests::drain() {
    std::vector<TxRequest> taken;
    const std::lock_guard lock(mutex_);
    // The swap under the lock leaves the queue empty; requests pushed afterwards wait for the next
    // drain.
    taken.swap(requests_);
    size_.store(0, std::memory_order_release);
    return taken;
}

std::vector<TxRequest> PendingRequests::snapshot() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::string ActorMetrics::debug_text() const {
    return std::visit(
        Overloaded{[](const Empty&) { return std::string("Empty"); },
                   [](const Uninitialized&) { return std::string("Uninitialized(MetricsInitializer(..))"); },
                   [](const Initialized& i) {
                       std::string out = "Initialized([";
                       for (std::size_t k = 0; k < i.fields.size(); ++k) {
                           out += (k == 0 ? "" : ", ") + i.fields[k].debug_text();
                       }
                       return out + "])";
                   }},
        state);
}

Actor::Actor(core::Identifier name, core::EthAddr wallet, std::vector<std::string> metric_names)
    : name_(std::move(name)), wallet_(wallet), pending_txs_(std::make_shared<PendingRequests>()) {
    // With no names the metrics stay Empty, and initialize() then does nothing.
    if (!metric_names.empty()) {
        metrics_.state =
            ActorMetrics::Uninitialized{std::make_shared<const std::vector<std::string>>(std::move(metric_names))};
    }
}

std::string Actor::debug_text() const {
    return "Actor { name: " + name_.debug_text() + ", wallet: " + wallet_.debug_text() +
           ", metrics: " + metrics_.debug_text() +
           ", pending_txs: Mutex { len: " + std::to_string(pending_txs_->size()) + " } }";
}

Result<WithNextBlock<std::vector<TxRequest>>, SimulatorError> Actor::next(const SimulationClock& clock, SharedState&,
                                                                          std::span<const TxRequest>, const Metrics&) {
    // Every call drains the queue and asks for the next block, whether or not anything was queued.
    return WithNextBlock<std::vector<TxRequest>>{pending_txs_->drain(),
                                                 NextBlock::at(block_after(clock.current_block()))};
}

Result<void, Error> Actor::initialize(const fields::SimulatorRegistry& registry, const record::UtcDateTime&) {
    // metrics_ stays Empty unless parsing succeeds. A failed parse, or a call made when the state
    // is not Uninitialized, leaves it Empty.
    ActorMetrics taken = std::exchange(metrics_, ActorMetrics{});
    const auto* names = std::get_if<ActorMetrics::Uninitialized>(&taken.state);
    if (names == nullptr) return {};
    auto fields = OMBRELIX_TRY(registry.parse_all(*names->names));
    metrics_.state = ActorMetrics::Initialized{std::move(fields)};
    return {};
}

bool Actor::add_required_fields(FieldSet& set) const {
    const auto* initialized = std::get_if<ActorMetrics::Initialized>(&metrics_.state);
    // Without fields nothing is added, and no next block is requested.
    if (initialized == nullptr || initialized->fields.empty()) return false;
    set.insert(initialized->fields.begin(), initialized->fields.end());
    return true;
}

Result<WithNextBlock<FieldSet>, Error> Actor::required_observables(const fields::SimulatorRegistry&,
                                                                   const SimulationClock& clock) {
    WithNextBlock<FieldSet> wanted;
    if (add_required_fields(wanted.now)) wanted.next_block = NextBlock::at(block_after(clock.current_block()));
    return wanted;
}

}  // namespace ombrelix::simulator
