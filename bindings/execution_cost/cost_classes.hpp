#pragma once
// The classes of ombrelix.execution_cost: the estimators' parameter records and their ingredients, the
// native pool's transaction transformer, and ExecutionCostModel (an estimator with a transformer), which the
// simulator builder copies for each protocol it is attached to. Every object holds its record by value and
// never changes.
#include "bindings/py/classes.hpp"
#include "ombrelix/protocols/uniswap_v3/execution_cost.hpp"
#include "ombrelix/simulator/cost_estimators.hpp"

namespace ombrelix::bindings {

struct Doc;

// The common part of every class here: immutable, in ombrelix.execution_cost, documented by its entry.
py::ClassDef execution_cost_class(const Doc& doc, const char* native_path);

}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<simulator::VolatilityEstimator>();
template <>
ClassDef class_def<simulator::SpreadEstimator>();
template <>
ClassDef class_def<simulator::VolumeImpactEstimator>();
template <>
ClassDef class_def<simulator::ConstantDeviationEstimator>();
template <>
ClassDef class_def<simulator::AlmgrenChrisEstimator>();
template <>
ClassDef class_def<simulator::NaiveSlippageEstimator>();
template <>
ClassDef class_def<protocols::UniswapV3NativeTxTransformer>();
// Borrow it (py::Borrowed<simulator::ExecutionCostModel>) and copy it to attach it to a protocol.
template <>
ClassDef class_def<simulator::ExecutionCostModel>();

}  // namespace ombrelix::py
