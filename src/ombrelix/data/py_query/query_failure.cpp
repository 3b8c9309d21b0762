/*
 * Builds the failures a data-provider method reports. Every message starts with "Error in
 * <query>", and the Error and SimulatorError overloads funnel into the text form, so the prefix is
 * written in one place.
 */
#include "ombrelix/data/py_query/query_failure.hpp"

#include <string>

namespace ombrelix::data {

Error query_failure(std::string_view query, std::string_view text) {
    return Error("Error in " + std::string(query) + ": " + std::string(text));
}

Error query_failure(std::string_view query, simulator::SimulatorError failure) {
    // The text overload builds the message and only its message is kept. The engine error is then
    // moved in as the failure's source.
    std::string message = query_failure(query, failure.text()).message();
    return Error::from_source(std::move(failure), std::move(message));
}

// message() leaves the causes out; query_failure_with_causes is the form that keeps them.
Error query_failure(std::string_view query, const Error& failure) { return query_failure(query, failure.message()); }

Error query_failure_with_causes(std::string_view query, const Error& failure) {
    return query_failure(query, failure.full_chain());
}

// No colon and no text: the empty parentheses alone mark a query that answered nothing.
Error no_result_failure(std::string_view query) { return Error("Error in " + std::string(query) + "()"); }

}  // namespace ombrelix::data
