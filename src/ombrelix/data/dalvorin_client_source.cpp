/*
 * Reads attach the process-wide client through `dalvorin_client()`; writes store only the
 * `DalvorinDataSource` marker, never the client.
 */
#include "ombrelix/data/dalvorin_client_source.hpp"

#include "ombrelix/simulator/dalvorin_data_source.hpp"

namespace ombrelix::data {

record::Status record_read(record::Reader& r, DalvorinClientSource& out) {
    return simulator::read_client_source(r, out.client, [] { return dalvorin_client(); });
}

void record_write(record::Writer& w, const DalvorinClientSource&) {
    simulator::record_write(w, simulator::DalvorinDataSource{});
}

}  // namespace ombrelix::data
