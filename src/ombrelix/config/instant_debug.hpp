#pragma once
// The debug form of an instant of a configuration: its RFC 3339 text, as it stands.
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::config {

inline auto debug_instant(const record::UtcDateTime& instant) {
    return [instant](core::DebugFormatter& f) { f.write(core::DebugRaw{record::format_rfc3339(instant)}); };
}

}  // namespace ombrelix::config
