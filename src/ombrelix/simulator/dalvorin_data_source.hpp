#pragma once
// A record's reference to the data library's process-wide client (its data-source configuration and
// cache settings). The client is never stored: the stored form is always the text "DalvorinDataSource",
// and reading one attaches the client of the reading process, loading it on first use; a client that
// failed to load fails the read with its text ("DALVORIN_CONFIG environment variable not set", ...).
#include <memory>
#include <string>

#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/simulator/data_library_client.hpp"

namespace ombrelix::simulator {

struct DalvorinDataSource {
    std::shared_ptr<DataLibraryClient> client;

    std::string debug_text() const { return "DalvorinDataSource\n"; }
    friend bool operator==(const DalvorinDataSource&, const DalvorinDataSource&) { return true; }
};

record::Status record_read(record::Reader& r, DalvorinDataSource& out);
void record_write(record::Writer& w, const DalvorinDataSource& value);

}  // namespace ombrelix::simulator
