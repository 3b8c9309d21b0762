#pragma once
// A record's reference to the data library's process-wide client (its data-source configuration and
// cache settings). The client is never stored: the stored form is always the text "DalvorinDataSource",
// and reading one attaches the client of the reading process, loading it on first use; a client that
// failed to load fails the read with its text ("DALVORIN_CONFIG environment variable not set", ...).
//
// This is the engine's reference, to the client's view `DataLibraryClient`; the layers above the data library
// hold the client as its own type (`data::DalvorinClientSource`), with the same stored form.
#include <memory>
#include <string>

#include "ombrelix/record/codec.hpp"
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

// The stored form read, then `client` set to what `load` gives (a `Result` of a shared client): the one
// reading of every reference to the process-wide client, whatever type it holds the client as.
template <class Client, class Load>
record::Status read_client_source(record::Reader& r, std::shared_ptr<Client>& client, Load load) {
    std::string ignored;
    OMBRELIX_TRY(record::Codec<std::string>::read(r, ignored));
    auto loaded = load();
    if (!loaded.ok()) return err(r.error(loaded.error().message()));
    client = std::move(loaded).value();
    return {};
}

}  // namespace ombrelix::simulator
