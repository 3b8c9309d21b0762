#pragma once
// The classes of ombrelix.fee: GasPriceModel (a gas price) and FeeModel (a fee rule), made only by their
// static constructors and never changed. The simulator builder copies a FeeModel's rule for each protocol
// it is attached to: borrow the object (py::Borrowed<bindings::PyFeeModel>) and clone `rule`.
#include <memory>

#include "bindings/py/classes.hpp"
#include "ombrelix/simulator/fee_rules.hpp"

namespace ombrelix::bindings {

struct PyFeeModel {
    std::shared_ptr<const simulator::FeeModel> rule;  // never changed, so copies of the object may share it
};

}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<simulator::GasPriceModel>();
template <>
ClassDef class_def<bindings::PyFeeModel>();

}  // namespace ombrelix::py
