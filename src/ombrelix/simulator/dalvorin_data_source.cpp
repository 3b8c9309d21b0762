#include "ombrelix/simulator/dalvorin_data_source.hpp"

#include "ombrelix/record/codec.hpp"

namespace ombrelix::simulator {

record::Status record_read(record::Reader& r, DalvorinDataSource& out) {
    std::string ignored;
    OMBRELIX_TRY(record::Codec<std::string>::read(r, ignored));
    auto client = shared_data_library_client();
    if (!client.ok()) return err(r.error(client.error().message()));
    out.client = std::move(client).value();
    return {};
}

void record_write(record::Writer& w, const DalvorinDataSource&) { w.str("DalvorinDataSource"); }

}  // namespace ombrelix::simulator
