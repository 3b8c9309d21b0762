#pragma once
// The block-number form of the data library's rows: a bare unsigned number, read from any integer with a
// negative value saturating to 0 (block numbers from older producers could be signed).
#include "ombrelix/core/block_number.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::data {

struct SaturatingBlockNumber {
    // Non-integers fail with the expectation "integer with support for saturating semantics".
    static record::Status read(record::Reader& r, core::BlockNumber& out);
    static void write(record::Writer& w, const core::BlockNumber& v);
};

}  // namespace ombrelix::data
