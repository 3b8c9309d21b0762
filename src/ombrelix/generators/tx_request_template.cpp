/*
 * Builds one request from a template and an action. A missing sender is replaced by the address
 * derived from the source's name, and a missing order becomes 0.
 */
#include "ombrelix/generators/tx_request_template.hpp"

#include "ombrelix/simulator/address_from_name.hpp"
#include "ombrelix/simulator/tx_request_payload.hpp"

namespace ombrelix::generators {

simulator::TxRequest raw_action_request(const TxRequestTemplate& request, uniswap_v3::RawUniswapV3Action action) {
    const core::EthAddr sender = request.sender ? *request.sender : simulator::address_from_name(request.source.view());
    return simulator::TxRequest{request.protocol, request.source, sender, request.order.value_or(0.0),
                                simulator::make_payload(std::move(action))};
}

}  // namespace ombrelix::generators
