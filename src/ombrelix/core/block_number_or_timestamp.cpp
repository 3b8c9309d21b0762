/*
 * Text forms of a query bound: when it holds no block number it holds a time, written as RFC 3339
 * inside Timestamp(...).
 */
#include "ombrelix/core/block_number_or_timestamp.hpp"

namespace ombrelix::core {

std::string BlockNumberOrTimestamp::text() const {
    if (const BlockNumber* n = block_number()) return n->debug_text();
    return format_timestamp_call_arg(*timestamp());
}

std::string format_timestamp_call_arg(const record::UtcDateTime& time) {
    return "Timestamp(" + record::format_rfc3339(time) + ")";
}

}  // namespace ombrelix::core
