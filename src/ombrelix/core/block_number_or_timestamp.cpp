#include "ombrelix/core/block_number_or_timestamp.hpp"

namespace ombrelix::core {

std::string BlockNumberOrTimestamp::text() const {
    if (const BlockNumber* n = block_number()) return n->debug_text();
    return "Timestamp(" + record::format_rfc3339(*timestamp()) + ")";
}

}  // namespace ombrelix::core
