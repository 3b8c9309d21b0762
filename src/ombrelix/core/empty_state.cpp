/*
 * Stores EmptyState as a unit record: it is written as null and read through read_unit with the
 * name its messages show.
 */
#include "ombrelix/core/empty_state.hpp"

#include "ombrelix/record/codec.hpp"

namespace ombrelix::core {

record::Status record_read(record::Reader& r, EmptyState&) { return record::read_unit(r, "unit struct EmptyState"); }

void record_write(record::Writer& w, const EmptyState&) { w.null(); }

}  // namespace ombrelix::core
