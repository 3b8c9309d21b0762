#pragma once
// An actor metric asked for a position label that names none of the actor's positions in the pool. An
// observation of a requested list skips such a field; it travels inside the general Error
// (Error::from_source), where error.source<UnknownPosition>() finds it.
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/shared_str.hpp"

namespace ombrelix::uniswap_v3 {

struct UnknownPosition {
    core::SharedStr label;

    // "Unknown Position " + label.
    std::string text() const { return "Unknown Position " + std::string(label.view()); }
    // UnknownPosition { label: "p9" }.
    void write_debug(core::DebugFormatter& f) const {
        f.record("UnknownPosition").field("label", label.view()).finish();
    }
    std::string debug_text() const { return core::debug_string(*this); }
    Error into_error() const { return Error::from_source(*this, text()); }

    friend bool operator==(const UnknownPosition&, const UnknownPosition&) = default;
};

}  // namespace ombrelix::uniswap_v3
