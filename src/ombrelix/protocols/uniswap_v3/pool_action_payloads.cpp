#include "ombrelix/protocols/uniswap_v3/pool_action_payloads.hpp"

#include <mutex>

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/open_families.hpp"

namespace ombrelix::protocols {

using uniswap_v3::PyUniswapV3Action;
using uniswap_v3::RawUniswapV3Action;
using uniswap_v3::UserOrRaw;

void register_pool_action_payloads() {
    static std::once_flag once;
    std::call_once(once, [] {
        simulator::register_tx_request_payload_type(RawUniswapV3Action::kTypeTag,
                                                    &simulator::read_payload<RawUniswapV3Action>);
        simulator::register_tx_request_payload_type(PyUniswapV3Action::kTypeTag,
                                                    &simulator::read_payload<PyUniswapV3Action>);
    });
}

Result<UserOrRaw, record::ReadError> read_pool_action(const simulator::TxRequestPayload& payload) {
    if (const auto* raw = dynamic_cast<const simulator::PayloadOf<RawUniswapV3Action>*>(&payload))
        return UserOrRaw(raw->value());
    if (const auto* user = dynamic_cast<const simulator::PayloadOf<PyUniswapV3Action>*>(&payload))
        return UserOrRaw(user->value());
    return record::from_value<UserOrRaw>(payload.json_value(), record::ValueFlavor::json_value());
}

}  // namespace ombrelix::protocols
