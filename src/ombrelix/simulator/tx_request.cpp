#include "ombrelix/simulator/tx_request.hpp"

#include "ombrelix/simulator/float_texts.hpp"

namespace ombrelix::simulator {

std::string TxRequest::debug_text() const {
    return "TxRequest { protocol: " + protocol.debug_text() + ", source: " + source.debug_text() +
           ", sender: " + sender.debug_text() + ", order: " + debug_f64(order) +
           ", payload: " + (payload ? payload->debug_text() : std::string("None")) + " }";
}

}  // namespace ombrelix::simulator
