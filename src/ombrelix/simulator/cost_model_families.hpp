#pragma once
// The cost models' three open families, read and written through their registries of type tags as the
// one-entry map {tag: the member's own form}, as the engine's other families are (open_families.hpp):
// FeeModel (GasFee, ConstantFee), ExecutionCostEstimator (ConstantDeviationEstimator) and
// ExecutionCostTransformer (the native pool's, which joins from config::register_builtin_families). An
// execution-cost model is written {"estimator": tagged, "transformer": tagged}.
#include <memory>
#include <string_view>

#include "ombrelix/fields/type_registry.hpp"
#include "ombrelix/simulator/cost_models.hpp"
#include "ombrelix/simulator/open_families.hpp"

namespace ombrelix::simulator {

using FeeModelTypes = fields::TypeRegistry<std::unique_ptr<FeeModel>>;
using ExecutionCostEstimatorTypes = fields::TypeRegistry<std::unique_ptr<ExecutionCostEstimator>>;
using ExecutionCostTransformerTypes = fields::TypeRegistry<std::unique_ptr<ExecutionCostTransformer>>;

const FeeModelTypes& fee_model_types();
const ExecutionCostEstimatorTypes& execution_cost_estimator_types();
const ExecutionCostTransformerTypes& execution_cost_transformer_types();

void register_fee_model_type(std::string_view tag, FeeModelTypes::ReadFn read);
void register_execution_cost_estimator_type(std::string_view tag, ExecutionCostEstimatorTypes::ReadFn read);
void register_execution_cost_transformer_type(std::string_view tag, ExecutionCostTransformerTypes::ReadFn read);

// Codecs of the tagged forms, and of a whole execution-cost model.
using TaggedFeeModel = TaggedForm<FeeModel, &fee_model_types>;
using TaggedExecutionCostEstimator = TaggedForm<ExecutionCostEstimator, &execution_cost_estimator_types>;
using TaggedExecutionCostTransformer = TaggedForm<ExecutionCostTransformer, &execution_cost_transformer_types>;
struct ExecutionCostModelForm {
    static Result<ExecutionCostModel, record::ReadError> read(record::Reader& r, record::Tag<ExecutionCostModel>);
    static void write(record::Writer& w, const ExecutionCostModel& value);
};

}  // namespace ombrelix::simulator
