#pragma once
// A block number, kept distinct from other 64-bit counts.
#include <compare>
#include <cstdint>
#include <functional>
#include <string>

#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::core {

struct BlockNumber {
    std::uint64_t value = 0;

    // BlockNumber(17000000).
    std::string debug_text() const { return "BlockNumber(" + std::to_string(value) + ")"; }

    friend bool operator==(const BlockNumber&, const BlockNumber&) = default;
    friend std::strong_ordering operator<=>(const BlockNumber&, const BlockNumber&) = default;
};

// Stored form: the bare number (a one-element sequence is read too).
record::Status record_read(record::Reader& r, BlockNumber& out);
void record_write(record::Writer& w, const BlockNumber& value);

}  // namespace ombrelix::core

template <>
struct std::hash<ombrelix::core::BlockNumber> {
    std::size_t operator()(ombrelix::core::BlockNumber n) const noexcept { return std::hash<std::uint64_t>{}(n.value); }
};
