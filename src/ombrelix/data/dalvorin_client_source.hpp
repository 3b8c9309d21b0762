#pragma once
// A record's reference to the process-wide client for the layers above the data library, which hold the
// client as its own type: the stored form of `simulator::DalvorinDataSource` (the text "DalvorinDataSource",
// the client never stored), reading one attaching `dalvorin_client()` (a client that failed to build fails
// the read with its text).
#include <string>

#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::data {

struct DalvorinClientSource {
    SharedDalvorinClient client;

    // References to the one client of a process are all equal.
    friend bool operator==(const DalvorinClientSource&, const DalvorinClientSource&) { return true; }
};

record::Status record_read(record::Reader& r, DalvorinClientSource& out);
void record_write(record::Writer& w, const DalvorinClientSource& value);

}  // namespace ombrelix::data
