#pragma once
// The written form of a Wallet: its six fields in declaration order (a map of six in named MessagePack, the
// pickled form; an array of six in plain MessagePack; an object in JSON). Amounts are SerializedDecimals of
// the Unscaled kind, position tokens their records, metadata bytes arrays of byte values. A wallet that holds
// metadata bytes is read only inside a PickleReading that allows pickles (kPicklesNotAllowedText otherwise).
//
// The ids issued from position tokens are keyed by (token id, pool name): MessagePack writes them as a map
// with two-element array keys; JSON, whose keys can only be texts, writes a non-empty table as an array of
// [[token id, pool name], ids] pairs (an empty one as {}). Both forms read back from either source.
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/wallet.hpp"

namespace ombrelix::simulator {

const record::RecordDesc& describe(record::Tag<Wallet>);

record::Status record_read(record::Reader& r, PickledMetadata& out);
void record_write(record::Writer& w, const PickledMetadata& metadata);

}  // namespace ombrelix::simulator
