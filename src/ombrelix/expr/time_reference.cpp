/*
 * Writes the debug text of time delays, time references and windows through DebugFormatter. A
 * reference dispatches on its variant alternative, and a window writes its two bounds as named
 * fields.
 */
#include "ombrelix/expr/time_reference.hpp"

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::expr {
namespace {

const char* unit_name(TimeDelay::Unit unit) {
    switch (unit) {
        case TimeDelay::Unit::Weeks: return "Weeks";
        case TimeDelay::Unit::Days: return "Days";
        case TimeDelay::Unit::Hours: return "Hours";
        case TimeDelay::Unit::Minutes: return "Minutes";
    }
    // Reached only for a value outside the four enumerators; it then gives an empty name.
    return "";
}

}  // namespace

void TimeDelay::write_debug(core::DebugFormatter& f) const { f.tuple(unit_name(unit)).field(count).finish(); }

void TimeReference::write_debug(core::DebugFormatter& f) const {
    std::visit(Overloaded{
                   [&](const LastUpdate&) { f.unit("LastUpdate"); },
                   [&](const CurrentTime&) { f.unit("CurrentTime"); },
                   [&](const DelayedCurrentTime& d) { f.tuple("DelayedCurrentTime").field(d.delay).finish(); },
                   [&](const ExactTime& e) {
                       // The years are written from the decimal's own debug string and passed as
                       // DebugRaw, giving forms like ExactTime(Normal(0.5)).
                       const std::string years = e.years.debug_string();
                       f.tuple("ExactTime").field(core::DebugRaw{years}).finish();
                   },
               },
               value_);
}

void Window::write_debug(core::DebugFormatter& f) const {
    f.record("Window").field("begin", begin).field("end", end).finish();
}

}  // namespace ombrelix::expr
