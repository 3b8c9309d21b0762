#include "bindings/payload/payload.hpp"

#include <mutex>

#include "bindings/payload/pickled_object.hpp"
#include "ombrelix/simulator/open_families.hpp"

namespace ombrelix::bindings {

std::string Payload::debug_text() const { return "Payload { inner: " + inner.debug_text() + " }"; }

record::Status record_read(record::Reader& r, Payload& out) { return PickledForm::read(r, out.inner); }

void record_write(record::Writer& w, const Payload& payload) { write_pickled(w, payload.inner.get()); }

void register_py_object_payload() {
    static std::once_flag once;
    std::call_once(once, [] {
        simulator::register_tx_request_payload_type(Payload::kTypeTag, &simulator::read_payload<Payload>);
    });
}

}  // namespace ombrelix::bindings
