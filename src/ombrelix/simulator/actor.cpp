#include "ombrelix/simulator/actor.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/tx_request_form.hpp"

namespace ombrelix::simulator {

void PendingRequests::push(TxRequest request) {
    const std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

void PendingRequests::push_all(std::vector<TxRequest> requests) {
    const std::lock_guard lock(mutex_);
    if (requests_.empty()) {
        requests_.swap(requests);
    } else {
        for (TxRequest& request : requests) requests_.push_back(std::move(request));
    }
}

std::vector<TxRequest> PendingRequests::drain() {
    std::vector<TxRequest> taken;
    const std::lock_guard lock(mutex_);
    taken.swap(requests_);
    return taken;
}

std::vector<TxRequest> PendingRequests::snapshot() const {
    std::vector<TxRequest> copy;
    const std::lock_guard lock(mutex_);
    copy.reserve(requests_.size());
    for (const TxRequest& request : requests_) copy.push_back(request.clone());
    return copy;
}

std::size_t PendingRequests::size() const {
    const std::lock_guard lock(mutex_);
    return requests_.size();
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

void Actor::write_record(record::Writer& w) const { record::Codec<ActorRecord>::write(w, saved_actor(*this)); }

Result<WithNextBlock<std::vector<TxRequest>>, SimulatorError> Actor::next(const SimulationClock& clock, SharedState&,
                                                                          std::span<const TxRequest>, const Metrics&) {
    return WithNextBlock<std::vector<TxRequest>>{pending_txs_->drain(),
                                                 NextBlock::at(block_after(clock.current_block()))};
}

Result<void, Error> Actor::initialize(const fields::SimulatorRegistry& registry, const record::UtcDateTime&) {
    ActorMetrics taken = std::exchange(metrics_, ActorMetrics{});
    const auto* names = std::get_if<ActorMetrics::Uninitialized>(&taken.state);
    if (names == nullptr) return {};
    auto fields = OMBRELIX_TRY(registry.parse_all(*names->names));
    metrics_.state = ActorMetrics::Initialized{std::move(fields)};
    return {};
}

bool Actor::add_required_fields(FieldSet& set) const {
    const auto* initialized = std::get_if<ActorMetrics::Initialized>(&metrics_.state);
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

namespace {

// The metrics an actor requires: {"Uninitialized": [names]} or {"Initialized": [simulation fields]}.
struct MetricsForm : std::variant<std::vector<std::string>, std::vector<fields::SimulationField>> {
    using variant::variant;
};

const record::EnumDesc& describe(record::Tag<MetricsForm>) {
    static const auto desc =
        record::EnumBuilder<MetricsForm>("ActorMetrics").newtype<0>("Uninitialized").newtype<1>("Initialized").build();
    return desc;
}

struct ActorMetricsForm {
    static record::Status read(record::Reader& r, ActorMetrics& out) {
        MetricsForm form = OMBRELIX_TRY(record::read_new<MetricsForm>(r));
        if (auto* names = std::get_if<0>(&form)) {
            out.state =
                ActorMetrics::Uninitialized{std::make_shared<const std::vector<std::string>>(std::move(*names))};
        } else {
            out.state = ActorMetrics::Initialized{std::move(std::get<1>(form))};
        }
        return {};
    }
    static void write(record::Writer& w, const ActorMetrics& metrics) {
        std::visit(Overloaded{[&](const ActorMetrics::Empty&) { w.null(); },
                              [&](const ActorMetrics::Uninitialized& u) {
                                  record::Codec<MetricsForm>::write(w, MetricsForm(std::in_place_index<0>, *u.names));
                              },
                              [&](const ActorMetrics::Initialized& i) {
                                  record::Codec<MetricsForm>::write(w, MetricsForm(std::in_place_index<1>, i.fields));
                              }},
                   metrics.state);
    }
};

}  // namespace

const record::RecordDesc& describe(record::Tag<ActorRecord>) {
    using T = ActorRecord;
    using Requests = record::OptionalOf<record::SeqOf<record::Codec<TxRequest>>>;
    // The two parts added to the form stand only in its map form, so that the form's sequence keeps two values.
    static const auto desc =
        record::RecordBuilder<T>("Actor")
            .field("name", &T::name)
            .field("wallet", &T::wallet)
            .field("metrics", &T::metrics, record::with<record::OptionalOf<ActorMetricsForm>>, record::skip_if_absent,
                   record::only_in_maps)
            .field("pending_txs", &T::pending_txs, record::with<Requests>, record::skip_if_absent, record::only_in_maps)
            .build();
    return desc;
}

ActorRecord saved_actor(const Actor& actor) {
    ActorRecord saved{actor.name(), actor.wallet(), std::nullopt, std::nullopt};
    if (!std::holds_alternative<ActorMetrics::Empty>(actor.metrics().state)) saved.metrics = actor.metrics();
    if (std::vector<TxRequest> queued = actor.pending_txs()->snapshot(); !queued.empty()) {
        saved.pending_txs = std::move(queued);
    }
    return saved;
}

Actor restored_actor(ActorRecord saved) {
    auto queue = std::make_shared<PendingRequests>();
    if (saved.pending_txs) queue->push_all(std::move(*saved.pending_txs));
    return Actor(std::move(saved.name), saved.wallet, std::move(saved.metrics).value_or(ActorMetrics{}),
                 std::move(queue));
}

Result<std::unique_ptr<TxGenerator>, record::ReadError> read_actor_generator(record::Reader& r) {
    ActorRecord saved = OMBRELIX_TRY(record::read_new<ActorRecord>(r));
    return std::unique_ptr<TxGenerator>(std::make_unique<Actor>(restored_actor(std::move(saved))));
}

}  // namespace ombrelix::simulator
