#pragma once
// The bounds of an aggregation's time window: the last update, the current time, the current time less a
// delay, or an exact time given in years since the run's first block.
#include <cstdint>
#include <variant>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::expr {

struct TimeDelay {
    enum class Unit : std::uint8_t { Weeks, Days, Hours, Minutes };

    Unit unit = Unit::Days;
    std::int64_t count = 0;  // never negative when written in a condition

    // Days(1).
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const TimeDelay&, const TimeDelay&) = default;
};

class TimeReference {
public:
    struct LastUpdate {
        friend bool operator==(const LastUpdate&, const LastUpdate&) = default;
    };
    struct CurrentTime {
        friend bool operator==(const CurrentTime&, const CurrentTime&) = default;
    };
    struct DelayedCurrentTime {
        TimeDelay delay;
        friend bool operator==(const DelayedCurrentTime&, const DelayedCurrentTime&) = default;
    };
    // Years since the first block. NaN stands for the first block too, but equals no other reference.
    struct ExactTime {
        num::Decimal years;
        friend bool operator==(const ExactTime&, const ExactTime&) = default;
    };
    using Variant = std::variant<LastUpdate, CurrentTime, DelayedCurrentTime, ExactTime>;

    TimeReference(LastUpdate v) : value_(v) {}
    TimeReference(CurrentTime v) : value_(v) {}
    TimeReference(DelayedCurrentTime v) : value_(v) {}
    TimeReference(ExactTime v) : value_(v) {}

    const Variant& variant() const noexcept { return value_; }

    // LastUpdate, CurrentTime, DelayedCurrentTime(Weeks(2)), ExactTime(Normal(0.5)).
    void write_debug(core::DebugFormatter& f) const;
    // Equal kinds with equal payloads; an exact time holding NaN equals nothing (decimal equality).
    friend bool operator==(const TimeReference&, const TimeReference&) = default;

private:
    Variant value_;
};

struct Window {
    TimeReference begin;
    TimeReference end;

    // Window { begin: .., end: .. }.
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const Window&, const Window&) = default;
};

}  // namespace ombrelix::expr
