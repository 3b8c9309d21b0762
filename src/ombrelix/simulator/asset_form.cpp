/*
 * Reads and writes an Asset as its address alone, using the address's own record functions.
 */
#include "ombrelix/simulator/asset_form.hpp"

namespace ombrelix::simulator {

record::Status record_read(record::Reader& r, Asset& out) { return core::record_read(r, out.address); }

void record_write(record::Writer& w, const Asset& value) { core::record_write(w, value.address); }

}  // namespace ombrelix::simulator
