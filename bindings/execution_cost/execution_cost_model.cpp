// ExecutionCostModel, an estimator paired with the native pool's transaction transformer, and the
// transformer's own class. The slippage estimators are accepted as arguments but make no model yet: their
// estimates are not settled, and a made-up cost would move every swap's price limit.
#include "bindings/docstrings.hpp"
#include "bindings/execution_cost/cost_classes.hpp"

namespace ombrelix::bindings {
namespace {

using simulator::ExecutionCostModel;

protocols::UniswapV3NativeTxTransformer make_transformer(const py::Args& a) { return {a.get_or<bool>(0, true)}; }

py::Ref model_of(std::unique_ptr<simulator::ExecutionCostEstimator> estimator, bool apply_to_unprotected_only) {
    return py::wrap(ExecutionCostModel(std::move(estimator),
                                       std::make_unique<protocols::NativeCostTransformer>(
                                           protocols::UniswapV3NativeTxTransformer{apply_to_unprotected_only})));
}

// The arguments are checked as for a model, then the missing estimate is reported.
template <class Estimator>
[[noreturn]] void unsupported_estimator(const py::Args& a, std::string_view name) {
    a.get<py::Borrowed<Estimator>>(0);
    a.get<bool>(1);
    py::raise(PyExc_NotImplementedError, "the " + std::string(name) + " estimate is not available in this version");
}

py::Ref uniswap_naive(const py::Args& a) {
    unsupported_estimator<simulator::NaiveSlippageEstimator>(a, "NaiveSlippageEstimator");
}

py::Ref uniswap_almgren_chris(const py::Args& a) {
    unsupported_estimator<simulator::AlmgrenChrisEstimator>(a, "AlmgrenChrisEstimator");
}

py::Ref uniswap_constant(const py::Args& a) {
    const double deviation = a.get<py::Borrowed<simulator::ConstantDeviationEstimator>>(0)->deviation();
    const bool apply_to_unprotected_only = a.get<bool>(1);
    return model_of(std::make_unique<simulator::ConstantDeviationEstimator>(deviation), apply_to_unprotected_only);
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

using namespace bindings;

template <>
ClassDef class_def<protocols::UniswapV3NativeTxTransformer>() {
    const Doc& doc = docs::execution_cost::UniswapV3NativeTxTransformer;
    ClassDef def = execution_cost_class(doc, "ombrelix::execution_cost::UniswapV3NativeTxTransformer");
    def.slots = {constructor<&make_transformer>(doc.name, doc.signature)};
    return def;
}

template <>
ClassDef class_def<simulator::ExecutionCostModel>() {
    ClassDef def =
        execution_cost_class(docs::execution_cost::ExecutionCostModel, "ombrelix::execution_cost::ExecutionCostModel");
    def.methods = {documented_static<&uniswap_naive>(docs::ExecutionCostModel::uniswap_naive),
                   documented_static<&uniswap_almgren_chris>(docs::ExecutionCostModel::uniswap_almgren_chris),
                   documented_static<&uniswap_constant>(docs::ExecutionCostModel::uniswap_constant)};
    return def;
}

}  // namespace ombrelix::py
