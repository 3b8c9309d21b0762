#pragma once
// Stored form of an Asset: its address alone, "0x" and 40 lower-case hexadecimal digits (read in either
// case, with or without "0x", or as 20 byte values), as the address's own form.
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::simulator {

record::Status record_read(record::Reader& r, Asset& out);
void record_write(record::Writer& w, const Asset& value);

}  // namespace ombrelix::simulator
