#pragma once
// A bound of a block interval in a data query: a block number or a UTC date-time.
#include <string>
#include <variant>

#include "ombrelix/core/block_number.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::core {

struct BlockNumberOrTimestamp : std::variant<BlockNumber, record::UtcDateTime> {
    using variant::variant;

    const BlockNumber* block_number() const { return std::get_if<BlockNumber>(this); }
    const record::UtcDateTime* timestamp() const { return std::get_if<record::UtcDateTime>(this); }

    // "BlockNumber(100)" or "Timestamp(2024-01-01T00:00:00.500Z)".
    std::string text() const;
};

// A time as data calls write it in their call texts: "Timestamp(2024-01-01T00:00:00.500Z)".
std::string format_timestamp_call_arg(const record::UtcDateTime& time);

}  // namespace ombrelix::core
