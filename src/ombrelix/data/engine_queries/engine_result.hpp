#pragma once
// A data query's outcome as the engine sees it: the answer unchanged, a failure as the engine's Generic error
// holding the query's ("Generic error: " and its text).
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::data::engine_queries {

template <class T>
Result<T, simulator::SimulatorError> as_engine_result(Result<T, Error> result) {
    if (!result.ok()) return err(simulator::SimulatorError::generic(std::move(result).error()));
    return std::move(result).value();
}

}  // namespace ombrelix::data::engine_queries
