// The estimators' parameter classes. The three ingredient classes are made only by their static
// constructors; the three estimators have constructors whose optional ingredients take their defaults when
// left out or given as None.
#include "bindings/docstrings.hpp"
#include "bindings/execution_cost/cost_classes.hpp"

namespace ombrelix::bindings {
namespace {

using namespace simulator;

// The single argument is the constant volatility, with no default.
py::Ref constant_volatility(const py::Args& a) { return py::wrap(VolatilityEstimator{a.get<double>(0)}); }

// Each spread constructor builds its variant and goes through here, so all of them are wrapped the
// same way.
py::Ref spread_object(SpreadEstimator spread) { return py::wrap(std::move(spread)); }
py::Ref no_spread() { return spread_object(spread::None{}); }
py::Ref fixed_spread(const py::Args& a) {
    // Argument 0 is read into a local first, so it is converted, and its error raised, before
    // argument 1.
    const double spread_bps = a.get<double>(0);
    // The second argument defaults to 10000.0 when left out.
    return spread_object(spread::Fixed{spread_bps, a.get_or<double>(1, 10000.0)});
}
py::Ref proportional_spread(const py::Args& a) { return spread_object(spread::Proportional{a.get<double>(0)}); }

py::Ref impact_object(VolumeImpactEstimator impact) { return py::wrap(std::move(impact)); }
py::Ref no_impact() { return impact_object(volume_impact::None{}); }
// Both arguments are required; lambda is converted first, then the second.
py::Ref linear_impact(const py::Args& a) {
    const double lambda = a.get<double>(0);
    return impact_object(volume_impact::Linear{lambda, a.get<double>(1)});
}
py::Ref square_root_impact(const py::Args& a) {
    const double eta = a.get<double>(0);
    return impact_object(volume_impact::SquareRoot{eta, a.get<double>(1)});
}
// The three arguments are converted in order 0, 1, 2, so an error always names the first bad one.
py::Ref power_law_impact(const py::Args& a) {
    const double c = a.get<double>(0);
    const double alpha = a.get<double>(1);
    return impact_object(volume_impact::PowerLaw{c, alpha, a.get<double>(2)});
}

// A copy of the ingredient given at position i, or `fallback` when it is left out or None.
template <class T>
T ingredient_or(const py::Args& a, size_t i, T fallback) {
    // A None argument counts as left out, so passing spread=None gives the same estimator as
    // omitting it.
    if (!a.given(i) || a.raw(i) == Py_None) return fallback;
    // The borrowed ingredient is copied into the returned T, so the new estimator never shares it
    // with the Python object.
    return *a.get<py::Borrowed<T>>(i);
}

// The one deviation argument is required.
ConstantDeviationEstimator make_constant_deviation(const py::Args& a) {
    return ConstantDeviationEstimator(a.get<double>(0));
}

AlmgrenChrisEstimator make_almgren_chris(const py::Args& a) {
    AlmgrenChrisEstimator e;
    // The volatility ingredient is required and copied; a wrong type raises before any other
    // argument is read.
    e.volatility = *a.get<py::Borrowed<VolatilityEstimator>>(0);
    e.eta = a.get<double>(1);
    e.adv_usd = a.get<double>(2);
    // A missing or None spread takes default_spread().
    e.spread = ingredient_or<SpreadEstimator>(a, 3, default_spread());
    // noise_sigma defaults to 0.001 when left out.
    e.noise_sigma = a.get_or<double>(4, 0.001);
    return e;
}

NaiveSlippageEstimator make_naive_slippage(const py::Args& a) {
    // e starts from its default members, and each optional argument left out keeps that member's
    // value, so these defaults live with the estimator type rather than here.
    NaiveSlippageEstimator e;
    e.volatility = *a.get<py::Borrowed<VolatilityEstimator>>(0);
    e.sigma_weight = a.get_or<double>(1, e.sigma_weight);
    // A missing or None volume impact means no impact at all (volume_impact::None).
    e.volume_impact = ingredient_or<VolumeImpactEstimator>(a, 2, volume_impact::None{});
    e.spread = ingredient_or<SpreadEstimator>(a, 3, default_spread());
    e.spread_factor = a.get_or<double>(4, e.spread_factor);
    e.min_deviation = a.get_or<double>(5, e.min_deviation);
    e.noise_sigma = a.get_or<double>(6, e.noise_sigma);
    return e;
}

}  // namespace

// Every class made through this is frozen, which is why each is made only by a constructor or
// static constructors and never changed afterwards.
py::ClassDef execution_cost_class(const Doc& doc, const char* native_path) {
    py::ClassDef def = documented_class(doc, "ombrelix.execution_cost", native_path);
    def.frozen = true;
    return def;
}

}  // namespace ombrelix::bindings

namespace ombrelix::py {

using namespace bindings;

template <>
ClassDef class_def<simulator::VolatilityEstimator>() {
    // The native path is the name given to the class on the native side; the Python name and doc
    // come from the entry.
    ClassDef def = execution_cost_class(docs::execution_cost::VolatilityEstimator,
                                        "ombrelix::execution_cost::VolatilityEstimator");
    // Volatility has no constructor slot: `constant` is its only way in.
    def.methods = {documented_static<&constant_volatility>(docs::VolatilityEstimator::constant)};
    return def;
}

template <>
ClassDef class_def<simulator::SpreadEstimator>() {
    ClassDef def =
        execution_cost_class(docs::execution_cost::SpreadEstimator, "ombrelix::execution_cost::SpreadEstimator");
    // Spread, like volume impact below, has only static constructors, one for each variant.
    def.methods = {documented_static<&no_spread>(docs::SpreadEstimator::none),
                   documented_static<&fixed_spread>(docs::SpreadEstimator::fixed),
                   documented_static<&proportional_spread>(docs::SpreadEstimator::proportional)};
    return def;
}

template <>
ClassDef class_def<simulator::VolumeImpactEstimator>() {
    ClassDef def = execution_cost_class(docs::execution_cost::VolumeImpactEstimator,
                                        "ombrelix::execution_cost::VolumeImpactEstimator");
    def.methods = {documented_static<&no_impact>(docs::VolumeImpactEstimator::none),
                   documented_static<&linear_impact>(docs::VolumeImpactEstimator::linear),
                   documented_static<&square_root_impact>(docs::VolumeImpactEstimator::square_root),
                   documented_static<&power_law_impact>(docs::VolumeImpactEstimator::power_law)};
    return def;
}

template <>
ClassDef class_def<simulator::ConstantDeviationEstimator>() {
    const Doc& doc = docs::execution_cost::ConstantDeviationEstimator;
    ClassDef def = execution_cost_class(doc, "ombrelix::execution_cost::ConstantDeviationEstimator");
    // Only the three estimators get a constructor slot, named and signed by their table entry.
    def.slots = {constructor<&make_constant_deviation>(doc.name, doc.signature)};
    return def;
}

template <>
ClassDef class_def<simulator::AlmgrenChrisEstimator>() {
    const Doc& doc = docs::execution_cost::AlmgrenChrisEstimator;
    ClassDef def = execution_cost_class(doc, "ombrelix::execution_cost::AlmgrenChrisEstimator");
    def.slots = {constructor<&make_almgren_chris>(doc.name, doc.signature)};
    return def;
}

template <>
ClassDef class_def<simulator::NaiveSlippageEstimator>() {
    const Doc& doc = docs::execution_cost::NaiveSlippageEstimator;
    ClassDef def = execution_cost_class(doc, "ombrelix::execution_cost::NaiveSlippageEstimator");
    def.slots = {constructor<&make_naive_slippage>(doc.name, doc.signature)};
    return def;
}

}  // namespace ombrelix::py
