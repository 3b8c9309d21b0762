/*
 * Holds the process-wide registries that map each cost-model type tag to its reader, seeded with
 * the built-in members, and reads and writes a whole execution-cost model through a private
 * two-field record. Each registry is a function-local static, so it is built on first use. The
 * public getters hand out const views of the same instances that the register functions add
 * readers to. The model's form nests the estimator's and the transformer's tagged forms under
 * "estimator" and "transformer".
 */
#include "ombrelix/simulator/cost_model_families.hpp"

#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/cost_estimators.hpp"
#include "ombrelix/simulator/fee_rules.hpp"
#include "ombrelix/simulator/open_families.hpp"

namespace ombrelix::simulator {
namespace {

// A local static rather than a namespace-scope object, so a registration made from another
// translation unit's start-up code finds it already constructed.
FeeModelTypes& fee_models() {
    static FeeModelTypes registry("FeeModel",
                                  {{GasFee::kTypeTag, &read_gas_fee}, {ConstantFee::kTypeTag, &read_constant_fee}});
    return registry;
}
ExecutionCostEstimatorTypes& estimators() {
    static ExecutionCostEstimatorTypes registry(
        "ExecutionCostEstimator", {{ConstantDeviationEstimator::kTypeTag, &read_constant_deviation_estimator}});
    return registry;
}
ExecutionCostTransformerTypes& transformers() {
    // Starts empty: a transformer's reader has to be added through
    // register_execution_cost_transformer_type before a model naming that tag can be read.
    static ExecutionCostTransformerTypes registry("ExecutionCostTransformer", {});
    return registry;
}

// An execution-cost model while it is read: both parts are required.
struct ExecutionCostModelParts {
    std::unique_ptr<ExecutionCostEstimator> estimator;
    std::unique_ptr<ExecutionCostTransformer> transformer;
};

const record::RecordDesc& describe(record::Tag<ExecutionCostModelParts>) {
    using T = ExecutionCostModelParts;
    static const auto desc = record::RecordBuilder<T>("ExecutionCostModel")
                                 .field("estimator", &T::estimator, record::with<TaggedExecutionCostEstimator>)
                                 .field("transformer", &T::transformer, record::with<TaggedExecutionCostTransformer>)
                                 .build();
    return desc;
}

}  // namespace

const FeeModelTypes& fee_model_types() { return fee_models(); }
const ExecutionCostEstimatorTypes& execution_cost_estimator_types() { return estimators(); }
const ExecutionCostTransformerTypes& execution_cost_transformer_types() { return transformers(); }

void register_fee_model_type(std::string_view tag, FeeModelTypes::ReadFn read) { fee_models().add({tag, read}); }
void register_execution_cost_estimator_type(std::string_view tag, ExecutionCostEstimatorTypes::ReadFn read) {
    estimators().add({tag, read});
}
void register_execution_cost_transformer_type(std::string_view tag, ExecutionCostTransformerTypes::ReadFn read) {
    transformers().add({tag, read});
}

Result<ExecutionCostModel, record::ReadError> ExecutionCostModelForm::read(record::Reader& r,
                                                                           record::Tag<ExecutionCostModel>) {
    // A read error in either part returns here, before the model is built.
    ExecutionCostModelParts parts = OMBRELIX_TRY(record::read_new<ExecutionCostModelParts>(r));
    return ExecutionCostModel(std::move(parts.estimator), std::move(parts.transformer));
}

void ExecutionCostModelForm::write(record::Writer& w, const ExecutionCostModel& value) {
    // Two small objects copied, so that the form is declared once.
    record::Codec<ExecutionCostModelParts>::write(
        w, ExecutionCostModelParts{value.estimator->clone(), value.transformer->clone()});
}

}  // namespace ombrelix::simulator
