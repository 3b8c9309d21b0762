/*
 * Gives a Payload its debug text and its stored form: reading goes through PickledForm::read, and
 * writing goes through write_pickled on the held object.
 */
#include "bindings/payload/payload.hpp"

#include "bindings/payload/pickled_object.hpp"

namespace ombrelix::bindings {

std::string Payload::debug_text() const { return "Payload { inner: " + inner.debug_text() + " }"; }

record::Status record_read(record::Reader& r, Payload& out) { return PickledForm::read(r, out.inner); }

void record_write(record::Writer& w, const Payload& payload) { write_pickled(w, payload.inner.get()); }

}  // namespace ombrelix::bindings
