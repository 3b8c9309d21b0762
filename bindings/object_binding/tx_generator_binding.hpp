#pragma once
// A transaction generator written in Python, as the engine holds it: the object with its methods `id` and
// `next` (and, when it has all of them, the observable methods `register`, `describe`, `observe` and the
// consumer methods `initialize`, `consume`), called by interned name with views lent for the call. Copies
// share the Python object. Saved as the record "TxGeneratorBinding" (the object pickled through dill).
#include <memory>
#include <string>

#include "bindings/payload/held_object.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/tx_generator.hpp"

namespace ombrelix::bindings {

struct TxGeneratorBindingFields {
    HeldObject inner;
    core::Identifier id;
    bool is_observable = false;
    bool is_observable_consumer = false;
};
const record::RecordDesc& describe(record::Tag<TxGeneratorBindingFields>);

class TxGeneratorBinding final : public simulator::TxGenerator,
                                 public simulator::Observable,
                                 public simulator::ObservableConsumer {
public:
    explicit TxGeneratorBinding(TxGeneratorBindingFields fields) : fields_(std::move(fields)) {}

    const TxGeneratorBindingFields& fields() const noexcept { return fields_; }

    // A new reference to the same Python object (taken under the interpreter lock).
    std::unique_ptr<simulator::TxGenerator> clone() const override {
        return std::make_unique<TxGeneratorBinding>(*this);
    }
    const simulator::Observable* as_observable() const override { return fields_.is_observable ? this : nullptr; }
    simulator::Observable* as_observable() override { return fields_.is_observable ? this : nullptr; }
    const simulator::ObservableConsumer* as_observable_consumer() const override {
        return fields_.is_observable_consumer ? this : nullptr;
    }
    simulator::ObservableConsumer* as_observable_consumer() override {
        return fields_.is_observable_consumer ? this : nullptr;
    }
    // TxGeneratorBinding { inner: Py(0x..), id: Identifier(..), is_observable: false, is_observable_consumer: false }.
    std::string debug_text() const override;
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }
    simulator::GeneratorId id() const override { return fields_.id.shared(); }
    // next(clock, shared state, metrics) -> (requests, next block or None).
    Result<simulator::WithNextBlock<std::vector<simulator::TxRequest>>, simulator::SimulatorError> next(
        const simulator::SimulationClock& clock, simulator::SharedState& shared,
        std::span<const simulator::TxRequest> pending, const simulator::Metrics& metrics) override;

    Result<std::optional<fields::ObservableRegistration>, Error> registration() const override;
    Result<fields::ObservableDescription, Error> describe(const fields::SimulatorRegistry& registry) const override;
    Result<simulator::ObservedValues, Error> observe(std::optional<std::span<const fields::SimulationField>> requested,
                                                     const simulator::SimulationTime& time, std::uint64_t block,
                                                     const simulator::SharedStateRef& shared) const override;

    // initialize(registry): the result is not read.
    Result<void, Error> initialize(const fields::SimulatorRegistry& registry,
                                   const record::UtcDateTime& start_time) override;
    // consume(registry, clock) -> (metric names, next block or None).
    Result<simulator::WithNextBlock<simulator::FieldSet>, Error> required_observables(
        const fields::SimulatorRegistry& registry, const simulator::SimulationClock& clock) override;

    static constexpr std::string_view kTypeTag = "TxGeneratorBinding";

private:
    TxGeneratorBindingFields fields_;
};

Result<std::unique_ptr<simulator::TxGenerator>, record::ReadError> read_tx_generator_binding(record::Reader& r);

}  // namespace ombrelix::bindings
