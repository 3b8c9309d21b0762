#pragma once
// One transaction somebody wants executed at the current block: the protocol that runs it, who made it,
// the address it runs for (whose wallet pays), its place in the block (smaller `order` first) and the
// protocol's action. Requests are moved from their generator to the execution; a copy (a run forked, a request
// kept to be sent again) holds its own copy of the payload.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/clone_ptr.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/simulator/tx_request_payload.hpp"

namespace ombrelix::simulator {

// `name` { protocol: .., source: .., sender: .., order: .., payload: `payload` }: the debug text of a request
// of either kind.
std::string request_debug_text(std::string_view name, const core::IdentifierOrAddr& protocol,
                               const core::SharedStr& source, const core::EthAddr& sender, double order,
                               std::string_view payload);

// A request whose payload has been recovered as the concrete type P.
template <class P>
struct TypedTxRequest {
    core::IdentifierOrAddr protocol;
    core::SharedStr source;
    core::EthAddr sender;
    double order = 0.0;
    P payload;

    // TypedTxRequest { protocol: .., ..., payload: <P's debug text> }.
    std::string debug_text() const {
        return request_debug_text("TypedTxRequest", protocol, source, sender, order, payload.debug_text());
    }
};

struct TxRequest {
    core::IdentifierOrAddr protocol;
    core::SharedStr source;
    core::EthAddr sender;
    double order = 0.0;
    core::ClonePtr<TxRequestPayload> payload;

    // The request with its payload as a P, or the request itself, unchanged, when the payload is no P (so
    // that the caller can try another type).
    template <class P>
    Result<TypedTxRequest<P>, TxRequest> payload_as() && {
        P* typed = payload ? payload->get_if<P>() : nullptr;
        if (typed == nullptr) return err(std::move(*this));
        return TypedTxRequest<P>{std::move(protocol), std::move(source), sender, order, std::move(*typed)};
    }

    // TxRequest { protocol: Identifier(...), source: SharedStr("..."), sender: EthAddr(0x...), order: 0.0,
    // payload: ... }.
    std::string debug_text() const;
};

}  // namespace ombrelix::simulator
