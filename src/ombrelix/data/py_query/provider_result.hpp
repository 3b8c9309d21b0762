#pragma once
// A query body's outcome for the data provider: the answer unchanged, or the failure "Error in <query>: " and
// the engine error's text ("Error in token_info: Generic error: gRPC configuration missing"), the engine
// error staying its source; a body over a data query takes the query error's own message (its causes left
// out).
#include <string>
#include <string_view>
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::data {

template <class T>
Result<T, Error> as_provider_result(std::string_view query, Result<T, simulator::SimulatorError> result) {
    if (result.ok()) return std::move(result).value();
    std::string message = "Error in " + std::string(query) + ": " + result.error().text();
    return err(Error::from_source(std::move(result).error(), std::move(message)));
}

template <class T>
Result<T, Error> as_provider_result(std::string_view query, Result<T, Error> result) {
    if (result.ok()) return std::move(result).value();
    return err(Error("Error in " + std::string(query) + ": " + result.error().message()));
}

}  // namespace ombrelix::data
