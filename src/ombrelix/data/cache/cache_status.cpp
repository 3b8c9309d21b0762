/*
 * Renders cache statuses as the text shown in log lines.
 */
#include "ombrelix/data/cache/cache_status.hpp"

#include <fmt/format.h>

namespace ombrelix::data {

// Zero-pads to eight upper-case hex digits, for example 31 gives "0000001F".
std::string mismatch_number_text(std::uint32_t number) { return fmt::format("{:08X}", number); }

std::string CacheStatus::text() const {
    switch (kind) {
        case Kind::None: return "None";
        case Kind::Write: return "Write";
        case Kind::Read: return "Read";
        // Mismatch leaves the switch so that its number can be appended below.
        case Kind::Mismatch: break;
    }
    return "Mismatch(" + mismatch_number_text(mismatch) + ")";
}

}  // namespace ombrelix::data
