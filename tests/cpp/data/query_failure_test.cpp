/*
 * Checks how the data provider's query failures are wrapped: each gets an "Error in <name>: "
 * prefix in front of the failure's own text. That text can come from a plain string, a
 * SimulatorError or an Error with causes. Causes are folded into the message only by
 * query_failure_with_causes, and none of the wrapped failures keeps a causes list.
 */
#include <gtest/gtest.h>

#include "ombrelix/data/py_query/query_failure.hpp"

namespace ombrelix::data {
namespace {

using simulator::SimulatorError;

TEST(QueryFailure, NamesTheQueryBeforeTheFailuresText) {
    // The causes are held apart from the message. query_failure shows only the message, and
    // query_failure_with_causes appends each cause after another ": ".
    const Error with_causes("gRPC transport error: transport error", {"transport error", "invalid URI"});
    struct Case {
        Error failure;
        std::string message;
    };
    const Case cases[] = {
        {query_failure("token_info", "Cannot convert string 'x' into Blockchain id"),
         "Error in token_info: Cannot convert string 'x' into Blockchain id"},
        {query_failure("blocks query", SimulatorError::generic("gRPC configuration missing")),
         "Error in blocks query: Generic error: gRPC configuration missing"},
        {query_failure("get_pool_info", SimulatorError(SimulatorError::BlockNotFound{7})),
         "Error in get_pool_info: Block not found: 7"},
        {query_failure("uniswap_v3_pool_calls", with_causes),
         "Error in uniswap_v3_pool_calls: gRPC transport error: transport error"},
        {query_failure_with_causes("uniswap_v3_pool_exchange_rate", with_causes),
         "Error in uniswap_v3_pool_exchange_rate: gRPC transport error: transport error: transport error: "
         "invalid URI"},
        {no_result_failure("uniswap_v3_pool_exchange_rate"), "Error in uniswap_v3_pool_exchange_rate()"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.failure.message(), c.message);
        EXPECT_TRUE(c.failure.causes().empty()) << c.message;
    }
}

// The wrapped error can still be reached as its SimulatorError, with its BlockNotFound variant
// intact.
TEST(QueryFailure, KeepsAnEngineErrorAsItsSource) {
    const Error failure = query_failure("token_info", SimulatorError(SimulatorError::BlockNotFound{7}));
    ASSERT_NE(failure.source<SimulatorError>(), nullptr);
    EXPECT_TRUE(failure.source<SimulatorError>()->is<SimulatorError::BlockNotFound>());
}

// A value passes through unchanged. An Error gets the query prefix, but its cause is not added to
// the message.
TEST(QueryFailure, PassesAnAnswerThroughUnchanged) {
    EXPECT_EQ(as_provider_result("token_info", Result<int, SimulatorError>(5)).value(), 5);
    EXPECT_EQ(as_provider_result("token_info", Result<int, Error>(err(Error("no", {"cause"})))).error().message(),
              "Error in token_info: no");
}

}  // namespace
}  // namespace ombrelix::data
