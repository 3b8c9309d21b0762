#pragma once
// Events of a strategy: a timed event fires once, a continuous one every `frequency` blocks from its first
// firing. An event is anchored at an instant ("timestamp", whole seconds since 1970) or at a block
// ("block_number"); which one is told by the keys present: the anchor's key and the body's keys share one
// map, and both anchors, or a key of neither, match no form ("data did not match any variant of untagged
// enum EventConfig", or "... Event" on the converted side).
#include <variant>
#include <vector>

#include "ombrelix/config/action.hpp"
#include "ombrelix/record/config_numbers.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/record/enum_desc.hpp"

namespace ombrelix::config {

template <class S>
struct TimedOf {
    using Side = S;
    core::SharedStr name;  // a label: any text
    std::vector<ActionOf<S>> actions;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const TimedOf&, const TimedOf&) = default;
};

template <class S>
struct ContinuousOf {
    using Side = S;
    core::SharedStr name;
    record::UInt64Config frequency;  // blocks from one firing to the next
    std::vector<ActionOf<S>> actions;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const ContinuousOf&, const ContinuousOf&) = default;
};

// The two anchored forms of an event over its body (a timed or a continuous one).
template <class Body>
struct TimestampEvent {
    record::UtcDateTime timestamp;  // whole seconds
    Body event;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const TimestampEvent&, const TimestampEvent&) = default;
};

template <class Body>
struct BlockNumberEvent {
    record::UInt64Config block_number;
    Body event;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const BlockNumberEvent&, const BlockNumberEvent&) = default;
};

template <class Body>
struct EventOf : std::variant<TimestampEvent<Body>, BlockNumberEvent<Body>> {
    using std::variant<TimestampEvent<Body>, BlockNumberEvent<Body>>::variant;

    const Body& body() const {
        return std::visit([](const auto& form) -> const Body& { return form.event; }, *this);
    }
    void write_debug(core::DebugFormatter& f) const;
};

using TimedConfig = TimedOf<ConfigSide>;
using ContinuousConfig = ContinuousOf<ConfigSide>;
using Timed = TimedOf<ConvertedSide>;
using Continuous = ContinuousOf<ConvertedSide>;
using TimedEventConfig = EventOf<TimedConfig>;
using ContinuousEventConfig = EventOf<ContinuousConfig>;
using TimedEvent = EventOf<Timed>;
using ContinuousEvent = EventOf<Continuous>;

template <class S>
const record::RecordDesc& describe(record::Tag<TimedOf<S>>);
template <class S>
const record::RecordDesc& describe(record::Tag<ContinuousOf<S>>);
template <class Body>
const record::RecordDesc& describe(record::Tag<TimestampEvent<Body>>);
template <class Body>
const record::RecordDesc& describe(record::Tag<BlockNumberEvent<Body>>);
template <class Body>
const record::EnumDesc& describe(record::Tag<EventOf<Body>>);

}  // namespace ombrelix::config
