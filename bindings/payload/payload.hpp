#pragma once
// The payload of a transaction request that carries a Python object (tag "PyObject"): a request a script
// builds with any payload but a dict reaches a Python protocol's execute_tx with that very object. Its
// stored form is the pickled object itself; its JSON value the same bytes as an array of numbers (none when
// the object does not pickle).
#include <string>
#include <string_view>

#include "bindings/payload/held_object.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::bindings {

struct Payload {
    static constexpr std::string_view kTypeTag = "PyObject";

    HeldObject inner;

    // Payload { inner: Py(0x...) }.
    std::string debug_text() const;
};

record::Status record_read(record::Reader& r, Payload& out);
void record_write(record::Writer& w, const Payload& payload);

}  // namespace ombrelix::bindings
