/*
 * Reads a data-source reference by attaching the shared client; writes only its fixed text.
 */
#include "ombrelix/simulator/dalvorin_data_source.hpp"

namespace ombrelix::simulator {

record::Status record_read(record::Reader& r, DalvorinDataSource& out) {
    return read_client_source(r, out.client, &shared_data_library_client);
}

void record_write(record::Writer& w, const DalvorinDataSource&) { w.str("DalvorinDataSource"); }

}  // namespace ombrelix::simulator
