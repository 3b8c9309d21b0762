/*
 * Registers the engine's built-in open-family members, each under its type tag with the function
 * that reads it: two action payloads, the native pool protocol, three transaction generators and
 * the native execution-cost transformer. The data library's client loader is registered as well.
 * All of it runs behind one once flag, so repeated calls register nothing twice.
 */
#include "ombrelix/config/builtin_families.hpp"

#include <mutex>

#include "ombrelix/config/event_based_tx_generator.hpp"
#include "ombrelix/config/event_based_tx_generator_form.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/generators/dalvorin_historical_generator.hpp"
#include "ombrelix/generators/uniswap_v3_arbitrager.hpp"
#include "ombrelix/protocols/uniswap_v3/execution_cost.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/cost_model_families.hpp"
#include "ombrelix/simulator/data_library_client.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"

namespace ombrelix::config {
namespace {

using uniswap_v3::PyUniswapV3Action;
using uniswap_v3::RawUniswapV3Action;

// Each payload type is read through its own instantiation of simulator::read_payload.
void register_payloads() {
    simulator::register_tx_request_payload_type(RawUniswapV3Action::kTypeTag,
                                                &simulator::read_payload<RawUniswapV3Action>);
    simulator::register_tx_request_payload_type(PyUniswapV3Action::kTypeTag,
                                                &simulator::read_payload<PyUniswapV3Action>);
}

void register_protocols() {
    simulator::register_protocol_type(protocols::UniswapV3Native::kTypeTag, &protocols::read_uniswap_v3_native);
}

void register_generators() {
    // Each generator's type tag is paired with the function that reads a generator of that type.
    simulator::register_tx_generator_type(EventBasedTxGenerator::kTypeTag, &read_event_tx_generator);
    simulator::register_tx_generator_type(generators::UniswapV3Arbitrager::kTypeTag, &generators::read_arbitrager);
    simulator::register_tx_generator_type(generators::DalvorinHistoricalGenerator::kTypeTag,
                                          &generators::read_historical_generator);
}

void register_cost_models() {
    simulator::register_execution_cost_transformer_type(protocols::NativeCostTransformer::kTypeTag,
                                                        &protocols::read_native_cost_transformer);
}

}  // namespace

void register_builtin_families() {
    static std::once_flag once;
    // With call_once, the first caller runs the registrations and any concurrent caller waits
    // until they finish; later calls return at once. If a registration throws, the flag stays
    // unset and the next call runs all of them again.
    std::call_once(once, [] {
        register_payloads();
        register_protocols();
        register_generators();
        register_cost_models();
        // The client loader goes to its own registration function rather than to a family
        // registry.
        simulator::register_data_library_client_loader(&data::load_engine_client);
    });
}

}  // namespace ombrelix::config
