/*
 * Orders, computes and stores aggregate fields. make sorts the entries with a depth-first search
 * so that each aggregate comes after any aggregate among its inputs, and it fails on a cycle.
 * compute then sums the inputs in one forward pass. add_inputs_of_required expands a required set
 * by walking the same order backwards. The stored form reads a list of entries, keeps the last
 * entry for each aggregate at the position of its first, and passes the result through make again.
 * Writing emits every entry with the Sum operation.
 */
#include "ombrelix/simulator/aggregations.hpp"

#include <tuple>
#include <unordered_map>

#include "ombrelix/fields/aggregation_field.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::simulator {
namespace {

using fields::SimulationField;

// Depth-first over the aggregates an entry sums, placing each entry after its inputs.
class Orderer {
public:
    // index_ maps each aggregate to its position. If an aggregate appears twice, emplace keeps its
    // first position.
    explicit Orderer(std::vector<Aggregation>& entries) : entries_(entries) {
        for (std::size_t i = 0; i < entries.size(); ++i) index_.emplace(entries[i].aggregate, i);
        state_.assign(entries.size(), State::Unvisited);
    }

    // Every entry is a possible root of the search. order_ records entries after their inputs, and
    // the entries are moved out of the caller's vector in that order.
    Result<std::vector<Aggregation>, Error> run() {
        for (std::size_t i = 0; i < entries_.size(); ++i) OMBRELIX_TRY(visit(i));
        std::vector<Aggregation> ordered;
        ordered.reserve(order_.size());
        for (std::size_t i : order_) ordered.push_back(std::move(entries_[i]));
        return ordered;
    }

private:
    enum class State { Unvisited, Visiting, Done };

    // Visiting marks entries on the current path. For example, if A sums B and B sums A, then
    // visit(A) marks A, visits B, and finds A still Visiting, so it fails.
    Result<void, Error> visit(std::size_t i) {
        if (state_[i] == State::Done) return {};
        if (state_[i] == State::Visiting) {
            return err(Error("aggregation of " + entries_[i].aggregate.debug_text() + " depends on itself"));
        }
        state_[i] = State::Visiting;
        for (const SimulationField& input : entries_[i].inputs) {
            // Inputs that are not aggregates have no index entry and are skipped.
            if (const auto found = index_.find(input); found != index_.end()) OMBRELIX_TRY(visit(found->second));
        }
        state_[i] = State::Done;
        order_.push_back(i);
        return {};
    }

    std::vector<Aggregation>& entries_;
    std::unordered_map<SimulationField, std::size_t> index_;
    std::vector<State> state_;
    std::vector<std::size_t> order_;
};

// Uses the registry's metric name and falls back to the field's debug text when the registry
// cannot name the field.
std::string input_name(const SimulationField& field, const fields::SimulatorRegistry& registry) {
    auto name = registry.metric_name(field);
    return name.ok() ? std::move(*name) : field.debug_text();
}

using Rule = std::tuple<fields::AggregationOp, std::vector<SimulationField>>;
using Entry = std::tuple<SimulationField, Rule>;

}  // namespace

Result<Aggregations, Error> Aggregations::make(std::vector<Aggregation> entries) {
    Aggregations out;
    out.entries_ = OMBRELIX_TRY(Orderer(entries).run());
    return out;
}

void Aggregations::add_inputs_of_required(FieldSet& required) const {
    // Outermost aggregates come last: walking backwards reaches an aggregate after everything that sums it.
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        // Example: C sums B and B sums x, with required {C}. Walking backwards reaches C first,
        // which adds B; B then adds x.
        if (required.contains(entry->aggregate)) required.insert(entry->inputs.begin(), entry->inputs.end());
    }
}

Result<void, Error> Aggregations::compute(ObservedValues& values, const fields::SimulatorRegistry& registry,
                                          const FieldSet* only) const {
    for (const Aggregation& entry : entries_) {
        // With `only`, aggregates outside it are skipped, so their inputs need not be in `values`.
        if (only != nullptr && !only->contains(entry.aggregate)) continue;
        // The sum starts at zero. It becomes absent once any input is absent or checked_add gives
        // none, and then stays absent.
        std::optional<num::Decimal> sum = num::Decimal();
        for (const SimulationField& input : entry.inputs) {
            const auto found = values.find(input);
            if (found == values.end()) {
                return err(Error("expected metric " + input_name(input, registry) + " which does not exist"));
            }
            // For example, x = 2 and y = 3 give 5. If y is absent the result is absent, but every
            // input must still be present as a key.
            sum = sum && found->second ? sum->checked_add(*found->second) : std::nullopt;
        }
        values.insert_or_assign(entry.aggregate, std::move(sum));
    }
    return {};
}

// The operation in each Rule is read but not used: only the inputs are kept, and every aggregate
// is summed.
record::Status record_read(record::Reader& r, Aggregations& out) {
    const auto read = OMBRELIX_TRY(record::read_new<std::vector<Entry>>(r));
    std::vector<Aggregation> entries;
    std::unordered_map<SimulationField, std::size_t> index;
    for (const Entry& entry : read) {
        Aggregation aggregation{std::get<0>(entry), std::get<1>(std::get<1>(entry))};
        // A repeated aggregate replaces the earlier entry in place, so it keeps the position of
        // its first appearance.
        const auto [at, added] = index.emplace(aggregation.aggregate, entries.size());
        if (added)
            entries.push_back(std::move(aggregation));
        else
            entries[at->second] = std::move(aggregation);
    }
    auto made = Aggregations::make(std::move(entries));
    // A cycle that make rejects is reported as a read error from the reader.
    if (!made.ok()) return err(r.error(made.error().message()));
    out = std::move(*made);
    return {};
}

void record_write(record::Writer& w, const Aggregations& value) {
    // Entries are written in computation order, and each one is tagged Sum.
    w.begin_seq(value.entries().size());
    for (const Aggregation& entry : value.entries()) {
        record::Codec<Entry>::write(w, Entry{entry.aggregate, Rule{fields::AggregationOp::Sum, entry.inputs}});
    }
    w.end_seq();
}

}  // namespace ombrelix::simulator
