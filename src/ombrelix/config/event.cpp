/*
 * Gives the event types of both sides their debug output and their record descriptions, then
 * instantiates all of them for ConfigSide and ConvertedSide. A timed or continuous body is a plain
 * record labelled through its side's `name`. An anchored form flattens that body into its own map
 * beside the anchor key. The event enum is untagged, so the keys a map holds decide which anchored
 * form it reads as. Each `describe` builds its description once, in a function-local static, and
 * returns that same object on every later call.
 */
#include "ombrelix/config/event.hpp"

#include "ombrelix/config/instant_debug.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/text_form.hpp"

namespace ombrelix::config {

template <class S>
void TimedOf<S>::write_debug(core::DebugFormatter& f) const {
    // The label comes from `S::name`, so the config side and the converted side print under their
    // own names, as their descriptions do.
    f.record(S::name("Timed")).field("name", name).field("actions", core::debug_list(actions)).finish();
}

template <class S>
void ContinuousOf<S>::write_debug(core::DebugFormatter& f) const {
    f.record(S::name("Continuous"))
        .field("name", name)
        .field("frequency", frequency)
        .field("actions", core::debug_list(actions))
        .finish();
}

template <class Body>
void TimestampEvent<Body>::write_debug(core::DebugFormatter& f) const {
    // The instant goes through `debug_instant` rather than printing the raw value.
    f.record("Timestamp").field("timestamp", debug_instant(timestamp)).field("event", event).finish();
}

template <class Body>
void BlockNumberEvent<Body>::write_debug(core::DebugFormatter& f) const {
    f.record("BlockNumber").field("block_number", block_number).field("event", event).finish();
}

template <class Body>
void EventOf<Body>::write_debug(core::DebugFormatter& f) const {
    // Prints the anchored form that is held, with no outer variant name around it, matching the
    // untagged record form.
    std::visit([&](const auto& form) { form.write_debug(f); }, *this);
}

template <class S>
const record::RecordDesc& describe(record::Tag<TimedOf<S>>) {
    using T = TimedOf<S>;
    // The name is read through `BareSharedStr`. A missing `actions` key reads as an empty list,
    // and an empty list is not written. Unknown keys are refused.
    static const auto desc = record::RecordBuilder<T>(S::name("Timed"))
                                 .field("name", &T::name, record::with<core::BareSharedStr>)
                                 .field("actions", &T::actions, record::defaulted, record::skip_if_empty)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

template <class S>
const record::RecordDesc& describe(record::Tag<ContinuousOf<S>>) {
    using C = ContinuousOf<S>;
    // `frequency` has no default, so a continuous body without it does not read.
    static const auto desc = record::RecordBuilder<C>(S::name("Continuous"))
                                 .field("name", &C::name, record::with<core::BareSharedStr>)
                                 .field("frequency", &C::frequency)
                                 .field("actions", &C::actions, record::defaulted, record::skip_if_empty)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

template <class Body>
const record::RecordDesc& describe(record::Tag<TimestampEvent<Body>>) {
    using E = TimestampEvent<Body>;
    // Flattening lets the body's keys share the anchor's map, e.g. {"timestamp": <seconds>,
    // "name": "x", "actions": [..]}.
    static const auto desc = record::RecordBuilder<E>("Timestamp")
                                 .field("timestamp", &E::timestamp, record::with<record::UnixSeconds>)
                                 .flatten(&E::event)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

template <class Body>
const record::RecordDesc& describe(record::Tag<BlockNumberEvent<Body>>) {
    using E = BlockNumberEvent<Body>;
    // For example, {"block_number": 100, "name": "x", "frequency": 10} reads as a BlockNumber form
    // over a continuous body with the name "x".
    static const auto desc = record::RecordBuilder<E>("BlockNumber")
                                 .field("block_number", &E::block_number)
                                 .flatten(&E::event)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

template <class Body>
const record::EnumDesc& describe(record::Tag<EventOf<Body>>) {
    // No key names the variant. Indices 0 and 1 follow the variant's order, TimestampEvent then
    // BlockNumberEvent. The enum's name, taken from the side, is the one that appears in the
    // no-match error.
    static const auto desc = record::EnumBuilder<EventOf<Body>>(Body::Side::name("Event"))
                                 .untagged()
                                 .template struct_variant<0>("Timestamp")
                                 .template struct_variant<1>("BlockNumber")
                                 .build();
    return desc;
}

// The template definitions live only in this file, so every type and `describe` used elsewhere
// must be instantiated here for each side. A side missing from this list does not link.
#define OMBRELIX_CONFIG_EVENT_SIDE(S)                                                            \
    template struct TimedOf<S>;                                                                  \
    template struct ContinuousOf<S>;                                                             \
    template struct TimestampEvent<TimedOf<S>>;                                                  \
    template struct TimestampEvent<ContinuousOf<S>>;                                             \
    template struct BlockNumberEvent<TimedOf<S>>;                                                \
    template struct BlockNumberEvent<ContinuousOf<S>>;                                           \
    template struct EventOf<TimedOf<S>>;                                                         \
    template struct EventOf<ContinuousOf<S>>;                                                    \
    template const record::RecordDesc& describe(record::Tag<TimedOf<S>>);                        \
    template const record::RecordDesc& describe(record::Tag<ContinuousOf<S>>);                   \
    template const record::RecordDesc& describe(record::Tag<TimestampEvent<TimedOf<S>>>);        \
    template const record::RecordDesc& describe(record::Tag<TimestampEvent<ContinuousOf<S>>>);   \
    template const record::RecordDesc& describe(record::Tag<BlockNumberEvent<TimedOf<S>>>);      \
    template const record::RecordDesc& describe(record::Tag<BlockNumberEvent<ContinuousOf<S>>>); \
    template const record::EnumDesc& describe(record::Tag<EventOf<TimedOf<S>>>);                 \
    template const record::EnumDesc& describe(record::Tag<EventOf<ContinuousOf<S>>>)

// The two sides used by the program: the written configuration and its converted form.
OMBRELIX_CONFIG_EVENT_SIDE(ConfigSide);
OMBRELIX_CONFIG_EVENT_SIDE(ConvertedSide);
#undef OMBRELIX_CONFIG_EVENT_SIDE

}  // namespace ombrelix::config
