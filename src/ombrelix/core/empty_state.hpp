#pragma once
// The state of a protocol that keeps no state of its own. Its changes carry nothing and undo nothing.
#include <string>
#include <string_view>

#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::core {

struct EmptyStateChange {
    static constexpr std::string_view type_name = "simulator::empty_state::EmptyStateChange";
    friend bool operator==(const EmptyStateChange&, const EmptyStateChange&) = default;
};

struct EmptyState {
    using Change = EmptyStateChange;

    void revert(EmptyStateChange&&) noexcept {}
    std::string debug_text() const { return "EmptyState"; }

    friend bool operator==(const EmptyState&, const EmptyState&) = default;
};

// Stored form: a unit record, null in JSON; read from the same ("unit struct EmptyState" in messages).
record::Status record_read(record::Reader& r, EmptyState& out);
void record_write(record::Writer& w, const EmptyState& value);

}  // namespace ombrelix::core
