#pragma once
// The Python class CalibrationParams (ombrelix.calibration): calibrate_gbm's immutable result, its fields as
// read-only attributes.
#include "bindings/py/classes.hpp"
#include "ombrelix/stats/calibration.hpp"

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::stats::CalibrationParams>();
