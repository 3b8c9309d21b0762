#pragma once
// The one place that names a data-provider method's query in its failures: "Error in <query>: " and the
// failure's text. A method uses it for the argument texts it cannot read, its body (`py_query_<name>`) for
// the query's failure:
//
//   failure                                        text after "Error in <query>: "
//   an argument text the method cannot read        the reader's message
//   an engine error (SimulatorError)               its text ("Generic error: gRPC configuration missing"); the
//                                                  engine error stays the failure's source
//   a data query's error                           its message, its causes left out
//   a data query's error, in the token-pair and    its message and causes joined by ": "
//   exchange-rate methods                          (query_failure_with_causes)
//
// and a query that answers no result set fails "Error in <query>()".
#include <string_view>
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::data {

Error query_failure(std::string_view query, std::string_view text);
Error query_failure(std::string_view query, simulator::SimulatorError failure);
Error query_failure(std::string_view query, const Error& failure);
Error query_failure_with_causes(std::string_view query, const Error& failure);

Error no_result_failure(std::string_view query);

// A body's answer unchanged, or its failure named after `query`.
template <class T, class E>
Result<T, Error> as_provider_result(std::string_view query, Result<T, E> result) {
    if (!result.ok()) return err(query_failure(query, std::move(result).error()));
    return std::move(result).value();
}

}  // namespace ombrelix::data
