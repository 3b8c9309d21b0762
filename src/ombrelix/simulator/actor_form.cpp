/*
 * Converts an actor to and from its saved record. saved_actor copies the name and wallet, adds the
 * metrics only when they are not Empty, and adds the queued requests only when the queue holds
 * any; write_record encodes that record. restored_actor builds a fresh queue from the saved
 * requests and turns absent metrics into Empty, and read_actor_generator wraps the result as a
 * TxGenerator. Metrics are stored as a two-way enum: a list of names before initialization, or a
 * list of simulation fields after it.
 */
#include "ombrelix/simulator/actor_form.hpp"

#include <variant>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/simulator/tx_request_form.hpp"

namespace ombrelix::simulator {

// Goes through saved_actor, so saving takes a snapshot of the actor's queue and leaves the live
// queue untouched.
void Actor::write_record(record::Writer& w) const { record::Codec<ActorRecord>::write(w, saved_actor(*this)); }

namespace {

// The metrics an actor requires: {"Uninitialized": [names]} or {"Initialized": [simulation fields]}.
struct MetricsForm : std::variant<std::vector<std::string>, std::vector<fields::SimulationField>> {
    using variant::variant;
};

// Variant index 0 is tagged "Uninitialized" and index 1 "Initialized"; the function-local static
// builds the description once, on the first call.
const record::EnumDesc& describe(record::Tag<MetricsForm>) {
    static const auto desc =
        record::EnumBuilder<MetricsForm>("ActorMetrics").newtype<0>("Uninitialized").newtype<1>("Initialized").build();
    return desc;
}

// Codec for the "metrics" field. Reading never produces Empty; an absent field becomes Empty
// later, in restored_actor.
struct ActorMetricsForm {
    static record::Status read(record::Reader& r, ActorMetrics& out) {
        MetricsForm form = OMBRELIX_TRY(record::read_new<MetricsForm>(r));
        // Index 0 holds the names, which move into a shared const vector as the Uninitialized
        // state expects.
        if (auto* names = std::get_if<0>(&form)) {
            out.state =
                ActorMetrics::Uninitialized{std::make_shared<const std::vector<std::string>>(std::move(*names))};
        } else {
            out.state = ActorMetrics::Initialized{std::move(std::get<1>(form))};
        }
        return {};
    }
    static void write(record::Writer& w, const ActorMetrics& metrics) {
        // The Empty branch writes null, but saved_actor sets metrics only for the other two
        // states.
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

// Requests are read and written as an optional sequence, each element in TxRequest's own codec.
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
    // Both optional parts start absent, so an actor with Empty metrics and an empty queue saves as
    // just its name and wallet.
    ActorRecord saved{actor.name(), actor.wallet(), std::nullopt, std::nullopt};
    if (!std::holds_alternative<ActorMetrics::Empty>(actor.metrics().state)) saved.metrics = actor.metrics();
    // snapshot copies the queue under its lock; a request submitted after this point is not in the
    // saved form.
    if (std::vector<TxRequest> queued = actor.pending_txs()->snapshot(); !queued.empty()) {
        saved.pending_txs = std::move(queued);
    }
    return saved;
}

Actor restored_actor(ActorRecord saved) {
    // A queue of its own, shared with nothing, so handles taken from the saved actor do not feed
    // the restored one.
    auto queue = std::make_shared<PendingRequests>();
    // push_all keeps the saved order and takes the lock once.
    if (saved.pending_txs) queue->push_all(std::move(*saved.pending_txs));
    return Actor(std::move(saved.name), saved.wallet, std::move(saved.metrics).value_or(ActorMetrics{}),
                 std::move(queue));
}

Result<std::unique_ptr<TxGenerator>, record::ReadError> read_actor_generator(record::Reader& r) {
    // A read failure returns early through OMBRELIX_TRY, and no actor is built.
    ActorRecord saved = OMBRELIX_TRY(record::read_new<ActorRecord>(r));
    return std::unique_ptr<TxGenerator>(std::make_unique<Actor>(restored_actor(std::move(saved))));
}

}  // namespace ombrelix::simulator
