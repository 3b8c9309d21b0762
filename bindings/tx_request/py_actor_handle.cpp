/*
 * Implements the Python methods of ActorHandle, each inside a TRACE span named after it under one
 * target. Requests cross into the engine through try_into or collect_engine_requests before
 * anything reaches the handle's queue, so a conversion error comes back as a ModuleError and the
 * queue is left as it was. The name and the pending count are read straight from the wrapped
 * engine handle.
 */
#include "bindings/tx_request/py_actor_handle.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/tx_request/tx_request_conversions.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::bindings {
namespace {

using T = PyActorHandle;
// Target of every span in this file; it differs from the one the conversions log under.
constexpr std::string_view kTarget = "ombrelix::actor_handle";

std::string get_name(const T& h) {
    const log::Span span(log::Level::Trace, kTarget, "get_name");
    return std::string(h.inner.name.text());
}

// The request is read and converted before the queue is touched: a failure appends nothing.
Result<void, ModuleError> submit_tx(const T& h, const py::Args& a) {
    const log::Span span(log::Level::Trace, kTarget, "submit_tx");
    // The argument is read as a PyTxRequest and then converted; OMBRELIX_TRY returns the first
    // error before submit runs.
    simulator::TxRequest request = OMBRELIX_TRY(try_into(a.get<PyTxRequest>(0)));
    h.inner.submit(std::move(request));
    return {};
}

// All or nothing: every request converted, then appended under one lock.
Result<void, ModuleError> submit_txs(const T& h, const py::Args& a) {
    const log::Span span(log::Level::Trace, kTarget, "submit_txs");
    // With three requests where the second fails, the first converted request is dropped and the
    // error of the second is returned.
    std::vector<simulator::TxRequest> requests =
        OMBRELIX_TRY(collect_engine_requests(a.get<std::vector<PyTxRequest>>(0)));
    h.inner.queue->push_all(std::move(requests));
    return {};
}

std::size_t pending_tx_count(const T& h) {
    const log::Span span(log::Level::Trace, kTarget, "pending_tx_count");
    // Counts every request queued so far, whether it came from submit_tx or submit_txs.
    return h.inner.queue->size();
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyActorHandle>() {
    using namespace bindings;
    ClassDef def = documented_class(docs::ombrelix::ActorHandle, "ombrelix", "ombrelix::actor_handle::ActorHandle");
    def.methods = {
        documented_method<&get_name>(docs::ActorHandle::get_name),
        documented_method<&submit_tx>(docs::ActorHandle::submit_tx),
        documented_method<&submit_txs>(docs::ActorHandle::submit_txs),
        documented_method<&pending_tx_count>(docs::ActorHandle::pending_tx_count),
    };
    return def;
}

}  // namespace ombrelix::py
