// The one start-up registration of the core's open-family members, which the tests' main calls as the module
// does: every member is known without a test registering it, and the registries close on their first read.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/config/builtin_families.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/simulator/cost_model_families.hpp"
#include "ombrelix/simulator/data_library_client.hpp"
#include "ombrelix/simulator/open_families.hpp"

namespace ombrelix::config {
namespace {

using Tags = std::vector<std::string_view>;

TEST(BuiltinFamilies, EveryMemberJoinsItsFamilyOnce) {
    register_builtin_families();  // the main registered them already: a second call changes nothing
    EXPECT_EQ(simulator::tx_generator_types().tags(), (Tags{"Actor", "CoreObservables", "DalvorinHistoricalGenerator",
                                                            "EventBasedTxGenerator", "UniswapV3Arbitrager"}));
    EXPECT_EQ(simulator::protocol_types().tags(), (Tags{"UniswapV3Native"}));
    EXPECT_EQ(simulator::protocol_state_types().tags(), (Tags{"EmptyState", "UniswapV3State"}));
    EXPECT_EQ(simulator::tx_request_payload_types().tags(),
              (Tags{"GenericPayload", "PyUniswapV3Action", "RawUniswapV3Action"}));
    EXPECT_EQ(simulator::fee_model_types().tags(), (Tags{"ConstantFee", "GasFee"}));
    EXPECT_EQ(simulator::execution_cost_estimator_types().tags(), (Tags{"ConstantDeviationEstimator"}));
    EXPECT_EQ(simulator::execution_cost_transformer_types().tags(), (Tags{"UniswapV3NativeTxTransformer"}));
    const auto client = simulator::shared_data_library_client();  // loaded, or failing on its configuration
    EXPECT_TRUE(client.ok() || client.error().message() != "the data library is not available");
}

// The text of the internal fault a registration raises, or "accepted".
template <class F>
std::string fault_of(F&& registration) {
    try {
        registration();
        return "accepted";
    } catch (const InternalFault& fault) {
        return fault.text();
    }
}

TEST(BuiltinFamilies, AMemberThatJoinsAfterTheFirstReadIsAnInternalFault) {
    EXPECT_FALSE(simulator::protocol_types().tags().empty());
    EXPECT_EQ(fault_of([] { simulator::register_protocol_type("Late", &protocols::read_uniswap_v3_native); }),
              "the tag \"Late\" joins dyn Protocol after its first read");
    EXPECT_EQ(simulator::protocol_types().tags(), (Tags{"UniswapV3Native"}));

    (void)simulator::shared_data_library_client();
    EXPECT_EQ(fault_of([] { simulator::register_data_library_client_loader(&data::load_engine_client); }),
              "the data library's client loader joins after the client was asked for");
}

}  // namespace
}  // namespace ombrelix::config
