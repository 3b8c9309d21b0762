#include "ombrelix/protocols/uniswap_v3/pool_action_payloads.hpp"

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/open_families.hpp"

namespace ombrelix::protocols {

using uniswap_v3::PyUniswapV3Action;
using uniswap_v3::RawUniswapV3Action;
using uniswap_v3::UserOrRaw;

Result<UserOrRaw, record::ReadError> read_pool_action(const simulator::TxRequestPayload& payload) {
    if (const auto* raw = dynamic_cast<const simulator::PayloadOf<RawUniswapV3Action>*>(&payload))
        return UserOrRaw(raw->value());
    if (const auto* user = dynamic_cast<const simulator::PayloadOf<PyUniswapV3Action>*>(&payload))
        return UserOrRaw(user->value());
    return record::from_value<UserOrRaw>(payload.json_value(), record::ValueFlavor::json_value());
}

}  // namespace ombrelix::protocols
