/*
 * Tells the record layer how to read and write block providers: the synthetic provider as a bare
 * null, the fetched one as a record of its cache, and BlockProvider as an enum keyed by
 * alternative name.
 */
#include "ombrelix/simulator/block_provider_form.hpp"

#include "ombrelix/record/codec.hpp"

namespace ombrelix::simulator {

record::Status record_read(record::Reader& r, SimulationBlockProvider&) {
    // Any value other than the unit fails, and the error names the expected type with this text.
    return record::read_unit(r, "unit struct SimulationBlockProvider");
}

void record_write(record::Writer& w, const SimulationBlockProvider&) { w.null(); }

const record::RecordDesc& describe(record::Tag<DalvorinBlockProvider>) {
    static const auto desc = record::RecordBuilder<DalvorinBlockProvider>("DalvorinBlockProvider")
                                 .field("cache", &DalvorinBlockProvider::cache)
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<BlockProvider>) {
    // These names are the keys of the stored object; each one carries its provider as the value.
    static const auto desc = record::EnumBuilder<BlockProvider>("BlockProvider")
                                 .newtype<DalvorinBlockProvider>("Dalvorin")
                                 .newtype<SimulationBlockProvider>("Simulation")
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
