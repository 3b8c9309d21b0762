/*
 * Formats requests for debugging. Both request kinds share one formatter, so their texts differ
 * only in the leading name and in how the payload was rendered.
 */
#include "ombrelix/simulator/tx_request.hpp"

#include "ombrelix/simulator/float_texts.hpp"

namespace ombrelix::simulator {

std::string request_debug_text(std::string_view name, const core::IdentifierOrAddr& protocol,
                               const core::SharedStr& source, const core::EthAddr& sender, double order,
                               std::string_view payload) {
    return std::string(name) + " { protocol: " + protocol.debug_text() + ", source: " + source.debug_text() +
           ", sender: " + sender.debug_text() + ", order: " + debug_f64(order) + ", payload: " + std::string(payload) +
           " }";
}

std::string TxRequest::debug_text() const {
    // A request without a payload shows None where the payload text would go.
    return request_debug_text("TxRequest", protocol, source, sender, order,
                              payload ? payload->debug_text() : std::string("None"));
}

}  // namespace ombrelix::simulator
