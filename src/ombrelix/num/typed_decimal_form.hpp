#pragma once
// The written form of tagged amounts: the internally tagged SerializedDecimal, {"type": "Unscaled", "value":
// "1.5"} (in MessagePack a map of two in the named mode, else an array with the unit's name first). The
// value is the decimal's text ("NaN" for NaN); reading a TypedDecimal checks the unit.
#include "ombrelix/num/typed_decimal.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::num {

record::Status record_read(record::Reader& r, SerializedDecimal& out);
void record_write(record::Writer& w, const SerializedDecimal& value);

template <class Unit>
record::Status record_read(record::Reader& r, TypedDecimal<Unit>& out) {
    SerializedDecimal serialized;
    OMBRELIX_TRY(record_read(r, serialized));
    auto typed = TypedDecimal<Unit>::from_serialized(serialized);
    if (!typed.ok()) return err(r.error(std::move(typed).error()));
    out = *typed;
    return {};
}

template <class Unit>
void record_write(record::Writer& w, const TypedDecimal<Unit>& value) {
    record_write(w, value.serialized());
}

}  // namespace ombrelix::num
