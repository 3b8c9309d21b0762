#include "ombrelix/simulator/simulator_form.hpp"

#include <memory>
#include <optional>
#include <type_traits>

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/cost_model_families.hpp"
#include "ombrelix/simulator/dalvorin_data_source.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/simulator/simulation_time_form.hpp"
#include "ombrelix/simulator/spot/spot_oracle_form.hpp"
#include "ombrelix/simulator/state_runtime.hpp"
#include "ombrelix/simulator/tx_request_form.hpp"
#include "ombrelix/simulator/wallet_form.hpp"
#include "ombrelix/util/pcg_rng_form.hpp"

namespace ombrelix::simulator {
namespace {

using IdCodec = record::Codec<core::IdentifierOrAddr>;
using MappingForm = record::MapOf<IdCodec, record::Codec<std::vector<ObservableOwner>>>;
using StatesForm = record::MapOf<IdCodec, TaggedProtocolState>;
using ProtocolsForm = record::MapOf<IdCodec, TaggedProtocol>;
using GeneratorsForm = record::SeqOf<TaggedTxGenerator>;

// A map keyed by protocol id, written in the order of the ids' texts: the same models give the same document
// whatever the order of the simulator's hash map. A null reads as no model, as it always has.
template <class V>
struct ByProtocolText {
    template <class Map>
    static record::Status read(record::Reader& r, Map& out) {
        if (OMBRELIX_TRY(r.next_is_null())) {
            out.clear();
            return {};
        }
        return record::MapOf<IdCodec, V>::read(r, out);
    }
    template <class Map>
    static void write(record::Writer& w, const Map& map) {
        record::write_in_key_order<IdCodec, V>(w, map,
                                               [](const auto& a, const auto& b) { return a.text() < b.text(); });
    }
};
using FeeModelsForm = ByProtocolText<TaggedFeeModel>;
using ExecutionCostModelsForm = ByProtocolText<ExecutionCostModelForm>;

// The process-wide runtime, written as a reference to it and read as the reading process's.
struct RuntimeForm {
    static record::Status read(record::Reader& r, std::shared_ptr<util::AsyncRuntime>& out) {
        StateRuntime runtime;
        OMBRELIX_TRY(record::Codec<StateRuntime>::read(r, runtime));
        out = std::move(runtime.runtime);
        return {};
    }
    static void write(record::Writer& w, const std::shared_ptr<util::AsyncRuntime>& runtime) {
        record::write(w, StateRuntime{runtime});
    }
};

// The data client: null when the run has none, else a reference to the process's.
struct DataClientForm {
    static record::Status read(record::Reader& r, std::shared_ptr<DataLibraryClient>& out) {
        auto source = OMBRELIX_TRY(record::read_new<std::optional<DalvorinDataSource>>(r));
        out = source ? std::move(source->client) : nullptr;
        return {};
    }
    static void write(record::Writer& w, const std::shared_ptr<DataLibraryClient>& client) {
        if (client)
            record::write(w, DalvorinDataSource{client});
        else
            w.null();
    }
};

}  // namespace

// Every part is a field, in the order of the parts; a shared state is read whole, then made, and its checks run
// once the whole document is read (check_protocol_states). The parts have no empty value, so their record is built
// from all their fields: a part missing here does not compile.
static_assert(!std::is_default_constructible_v<SharedStateParts>);
const record::RecordDesc& describe(record::Tag<SharedStateParts>) {
    using T = SharedStateParts;
    static const auto desc =
        record::RecordBuilder<T>("SharedState")
            .field("address_book", &T::address_book)
            .field("protocol_states", &T::protocol_states, record::with<StatesForm>)
            .field("protocols", &T::protocols, record::with<ProtocolsForm>)
            .field("runtime", &T::runtime, record::with<RuntimeForm>)
            .field("dalvorin_client", &T::dalvorin_client, record::with<DataClientForm>, record::defaulted)
            .field("registry", &T::registry)
            .field("spot_oracle", &T::spot_oracle)
            .build();
    return desc;
}

namespace {

struct SharedStateForm {
    static void write(record::Writer& w, const SharedState& shared) { record::write(w, shared.parts()); }
    static Result<SharedState, record::ReadError> read(record::Reader& r, record::Tag<SharedState>) {
        return SharedState(OMBRELIX_TRY(record::read_new<SharedState::Parts>(r)));
    }
};

// The document's one record: the simulator's parts under "inner".
struct SimulatorDocument {
    Simulator::Parts inner;
};

// Every observer names a generator position or a protocol that the document holds.
Result<void, Error> check_observers(const Simulator::Parts& parts) {
    for (const auto& [protocol, observers] : parts.observable_mapping) {
        for (const ObservableOwner& owner : observers) {
            std::string missing;
            if (const auto* position = owner.generator_position(); position && *position >= parts.generators.size()) {
                missing = "Generator names " + std::to_string(*position);
            } else if (const auto* id = owner.protocol_id(); id && !parts.shared_state.protocols().contains(*id)) {
                missing = "Protocol names " + std::string(id->text());
            }
            if (!missing.empty()) {
                return err(Error("invalid observable mapping: observer " + missing + ", which does not exist"));
            }
        }
    }
    return {};
}

// A block stopped while its generators were asked names no more of them than the document holds.
Result<void, Error> check_block_in_progress(const Simulator::Parts& parts) {
    if (!parts.block_in_progress) return {};
    const std::uint64_t asked = parts.block_in_progress->gathering.asked;
    if (asked <= parts.generators.size()) return {};
    return err(Error("invalid block_in_progress: " + std::to_string(asked) + " generators asked, the document holds " +
                     std::to_string(parts.generators.size())));
}

// Every protocol sits under its own id beside a state it can run on, and every state belongs to a protocol:
// the step finds a protocol's state by the protocol's id and takes a missing or foreign one for a fault of
// the engine, so a document that breaks this is refused here, where its place can be named.
Result<void, Error> check_protocol_states(const SharedState& shared) {
    for (const auto& [id, protocol] : shared.protocols()) {
        const std::string key(id.text());
        if (protocol->id() != id) {
            return err(
                Error("invalid protocols: protocol " + key + " names itself " + std::string(protocol->id().text())));
        }
        const auto state = shared.protocol_states().find(id);
        if (state == shared.protocol_states().end() || state->second == nullptr) {
            return err(Error("invalid protocol states: protocol " + key + " has no state"));
        }
        auto checked = protocol->check_state(*state->second);
        if (!checked.ok()) return err(std::move(checked).error().context("invalid protocol states: state " + key));
    }
    for (const auto& [id, state] : shared.protocol_states()) {
        if (!shared.protocols().contains(id)) {
            const std::string key(id.text());
            return err(Error("invalid protocol states: state " + key + " belongs to protocol " + key +
                             ", which does not exist"));
        }
    }
    return {};
}

// The consumers read from the document rebuild what their stored forms leave out, as set-up would have.
Result<void, Error> resume_consumers(Simulator::Parts& parts) {
    const record::UtcDateTime start = parts.time.start_time();
    for (auto& generator : parts.generators) {
        if (ObservableConsumer* consumer = generator->as_observable_consumer()) {
            OMBRELIX_TRY(consumer->resume(parts.shared_state.registry(), start));
        }
    }
    return {};
}

}  // namespace

// Every part is a field, in the order of the parts: the document is built from all of them when it is read.
// Those written only where the run has them stand last, outside the sequence form: a run without them writes the
// document it wrote before they were saved, and a document without them reads as a run without them. The parts
// have no empty value, so their record is built from all their fields: a part missing here does not compile.
static_assert(!std::is_default_constructible_v<Simulator::Parts>);
const record::RecordDesc& describe(record::Tag<Simulator::Parts>) {
    using T = Simulator::Parts;
    static const auto desc =
        record::RecordBuilder<T>("Simulator")
            .field("observe_all_interval", &T::observe_all_interval)
            .field("collect_all_observables", &T::collect_all_observables)
            .field("time", &T::time)
            .field("generators", &T::generators, record::with<GeneratorsForm>)
            .field("mem_pool", &T::mem_pool)
            .field("observable_mapping", &T::observable_mapping, record::with<MappingForm>)
            .field("shared_state", &T::shared_state, record::with<SharedStateForm>)
            .field("current_block", &T::current_block)
            .field("aggregations", &T::aggregations)
            .field("rng", &T::rng)
            .field("fee_models", &T::fee_models, record::with<FeeModelsForm>, record::defaulted, record::skip_if_empty,
                   record::only_in_maps)
            .field("execution_cost_models", &T::execution_cost_models, record::with<ExecutionCostModelsForm>,
                   record::defaulted, record::skip_if_empty, record::only_in_maps)
            .field("block_in_progress", &T::block_in_progress, record::skip_if_absent, record::only_in_maps)
            .field("stopped", &T::stopped, record::skip_if_absent, record::only_in_maps)
            .build();
    return desc;
}

namespace {

const record::RecordDesc& describe(record::Tag<SimulatorDocument>) {
    static const auto desc =
        record::RecordBuilder<SimulatorDocument>("PySimulator").field("inner", &SimulatorDocument::inner).build();
    return desc;
}

}  // namespace

Result<std::string, Error> simulator_to_json(const Simulator& simulator) {
    std::string out;
    out.reserve(128);
    record::JsonWriter w(out);
    w.begin_record("PySimulator", 1);
    w.field("inner");
    record::write(w, simulator.parts());
    w.end_record();
    if (w.failure()) return err(Error(*w.failure()));
    return out;
}

Result<Simulator, Error> simulator_from_json(std::string_view text, const std::function<bool()>& read_again) {
    auto read = record::from_json<SimulatorDocument>(text);
    if (read.ok() && read_again && read_again()) read = record::from_json<SimulatorDocument>(text);
    if (!read.ok()) return err(Error(read.error().text()));
    Simulator::Parts& parts = read->inner;
    OMBRELIX_TRY(check_protocol_states(parts.shared_state));
    OMBRELIX_TRY(check_observers(parts));
    OMBRELIX_TRY(check_block_in_progress(parts));
    OMBRELIX_TRY(resume_consumers(parts));
    return Simulator(std::move(parts));
}

const record::RecordDesc& describe(record::Tag<AddressBook>) {
    static const auto desc = record::RecordBuilder<AddressBook>("AddressBook")
                                 .field("actor_addrs", &AddressBook::actor_addrs)
                                 .field("wallets", &AddressBook::wallets)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
