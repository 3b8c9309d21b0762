/*
 * Reads and writes the pool state and its parts through the record layer, then checks a freshly
 * read state for consistency. The named records get descriptors that are built once and shared.
 * The owner-positions, ticks, bitmap and observation maps use hand-written readers that accept a
 * bare map or a one-element sequence wrapping it, and each reader hands every entry to a callback.
 * Writing the owner positions switches between a map and a list of pairs, depending on whether the
 * writer is binary. Reading a whole state runs the record reader and then broken_state_rule, so
 * input that is well formed but inconsistent still fails.
 */
#include "ombrelix/uniswap_v3/pool/pool_state_form.hpp"

#include <tuple>

#include <fmt/format.h>

#include "ombrelix/record/forms.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/pool/integer_key_form.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using record::Kind;
using record::ReadError;
using record::Status;
using record::Token;

// The entries of the map announced by `head`; read_entry reads one key and its value.
template <class ReadEntry>
Status read_entries(record::Reader& r, const Token& head, ReadEntry&& read_entry) {
    // Captured before enter, so every error path below can hand r.fail the depth this map started
    // at.
    const std::size_t level = r.depth();
    OMBRELIX_TRY(r.enter(head));
    for (;;) {
        auto more = r.next_entry();
        // next_entry gives an error, false at the map's end, or true when a key follows; an empty
        // map returns success and leaves the output untouched.
        if (!more) return err(r.fail(std::move(more).error(), level));
        if (!*more) return {};
        // read_entry must consume both the key and its value; its failure is wrapped the same way
        // as a reader failure.
        Status st = read_entry(r);
        if (!st) return err(r.fail(std::move(st).error(), level));
    }
}

// A map wrapper (a one-field tuple record): the map itself, or a sequence holding the map.
template <class ReadEntry>
Status read_wrapped_map(record::Reader& r, std::string_view name, ReadEntry&& read_entry) {
    // Used only in error messages, e.g. "tuple struct TicksMap" for the TicksMap wrapper.
    const std::string expecting = fmt::format("tuple struct {}", name);
    const std::size_t level = r.depth();
    const Token head = OMBRELIX_TRY(r.next(record::Hint::Any));
    // The bare-map form skips all of the sequence handling.
    if (head.kind == Kind::Map) return read_entries(r, head, read_entry);
    if (head.kind != Kind::Seq) return err(r.invalid_type(head, expecting));
    OMBRELIX_TRY(r.enter(head));
    auto body = [&]() -> Status {
        // An empty sequence is a length error: 0 elements found where 1 is expected.
        if (!OMBRELIX_TRY(r.next_element())) {
            return err(ReadError(record::msg::invalid_length(0, record::msg::with_elements(expecting, 1))));
        }
        const Token inner = OMBRELIX_TRY(r.next(record::Hint::Any));
        // Only a map may sit inside the wrapping sequence.
        if (inner.kind != Kind::Map) return err(r.invalid_type(inner, "a map"));
        OMBRELIX_TRY(read_entries(r, inner, read_entry));
        return r.end_seq(1);
    };
    // The body runs as a lambda, so every failure inside the entered sequence goes through one
    // r.fail call at the outer level.
    Status st = body();
    if (!st) return err(r.fail(std::move(st).error(), level));
    return {};
}

// A map with integer keys: ascending key order, as the keys' written form promises.
template <class Map>
void write_sorted(record::Writer& w, const Map& map) {
    // IntegerKey writes each key in its integer form and Codec writes each value;
    // write_in_key_order sets the order of the entries.
    record::write_in_key_order<IntegerKey<typename Map::key_type>, record::Codec<typename Map::mapped_type>>(w, map);
}

// Reads an integer-keyed map wrapper into out, adding to any entries it already holds rather than
// clearing it first.
template <class Map>
Status read_integer_keyed(record::Reader& r, std::string_view name, Map& out) {
    using Key = typename Map::key_type;
    using Value = typename Map::mapped_type;
    return read_wrapped_map(r, name, [&](record::Reader& rr) -> Status {
        Key key{};
        OMBRELIX_TRY(IntegerKey<Key>::read(rr, key));
        Value value{};
        OMBRELIX_TRY(record::Codec<Value>::read(rr, value));
        out.insert_or_assign(key, std::move(value));  // a key given twice: the later entry wins
        return {};
    });
}

// An owner's positions: a map keyed by range, or a list of [range, position] pairs.
Status read_owner_positions(record::Reader& r, PositionsByRange& out) {
    const std::size_t level = r.depth();
    const Token head = OMBRELIX_TRY(r.next(record::Hint::Any));
    // Map form: each key is a TickRange record and each value a Position.
    if (head.kind == Kind::Map) {
        return read_entries(r, head, [&](record::Reader& rr) -> Status {
            TickRange range;
            OMBRELIX_TRY(record::Codec<TickRange>::read(rr, range));
            Position position;
            OMBRELIX_TRY(record::Codec<Position>::read(rr, position));
            // A range given twice keeps the later position.
            out.insert_or_assign(range, position);
            return {};
        });
    }
    // Any other kind is reported as expecting a map, although a list is accepted too.
    if (head.kind != Kind::Seq) return err(r.invalid_type(head, "a map"));
    OMBRELIX_TRY(r.enter(head));
    for (;;) {
        auto more = r.next_element();
        if (!more) return err(r.fail(std::move(more).error(), level));
        if (!*more) return {};
        // Each element is read as a two-element tuple, the [range, position] shape that
        // write_owner_positions produces for text writers.
        std::tuple<TickRange, Position> entry;
        auto st = record::Codec<std::tuple<TickRange, Position>>::read(r, entry);
        if (!st) return err(r.fail(std::move(st).error(), level));
        out.insert_or_assign(std::get<0>(entry), std::get<1>(entry));
    }
}

// Binary writers get a map keyed by TickRange records; other writers get a sequence of pairs.
// read_owner_positions accepts both shapes.
void write_owner_positions(record::Writer& w, const PositionsByRange& positions) {
    if (w.binary()) {
        w.begin_map(positions.size());
        for (const auto& [range, position] : positions) {
            record::Codec<TickRange>::write(w, range);
            record::Codec<Position>::write(w, position);
        }
        w.end_map();
        return;
    }
    w.begin_seq(positions.size());
    for (const auto& [range, position] : positions) {
        w.begin_seq(2);
        record::Codec<TickRange>::write(w, range);
        record::Codec<Position>::write(w, position);
        w.end_seq();
    }
    w.end_seq();
}

// A function-local static, so the descriptor is built on the first call and then reused by both
// record_read and record_write of UniswapV3State.
const record::RecordDesc& state_desc() {
    static const auto desc = record::RecordBuilder<UniswapV3State>("UniswapV3State")
                                 .field("liquidity", &UniswapV3State::liquidity)
                                 .field("fee_growth_global_x128", &UniswapV3State::fee_growth_global_x128)
                                 .field("protocol_fees", &UniswapV3State::protocol_fees)
                                 .field("positions", &UniswapV3State::positions)
                                 .field("ticks", &UniswapV3State::ticks)
                                 .field("tick_bitmap", &UniswapV3State::tick_bitmap)
                                 .field("observations", &UniswapV3State::observations)
                                 .field("slot0", &UniswapV3State::slot0)
                                 .field("metrics_collector", &UniswapV3State::metrics_collector)
                                 .build();
    return desc;
}

}  // namespace

// The narrower Slot0 fields get explicit forms: tick as 24-bit signed, the three observation
// counters as 16-bit unsigned, and fee_protocol as 8-bit unsigned.
const record::RecordDesc& describe(record::Tag<Slot0>) {
    static const auto desc =
        record::RecordBuilder<Slot0>("Slot0")
            .field("sqrt_price_x96", &Slot0::sqrt_price_x96)
            .field("tick", &Slot0::tick, record::with<num::IntForm<24>>)
            .field("observation_index", &Slot0::observation_index, record::with<num::UintForm<16>>)
            .field("observation_cardinality", &Slot0::observation_cardinality, record::with<num::UintForm<16>>)
            .field("observation_cardinality_next", &Slot0::observation_cardinality_next,
                   record::with<num::UintForm<16>>)
            .field("fee_protocol", &Slot0::fee_protocol, record::with<num::UintForm<8>>)
            .field("unlocked", &Slot0::unlocked)
            .build();
    return desc;
}

// Only seconds_outside gets an explicit 32-bit unsigned form; the other fields use their types'
// own codecs.
const record::RecordDesc& describe(record::Tag<Tick>) {
    static const auto desc = record::RecordBuilder<Tick>("Tick")
                                 .field("liquidity_gross", &Tick::liquidity_gross)
                                 .field("liquidity_net", &Tick::liquidity_net)
                                 .field("fee_growth_outside_x128", &Tick::fee_growth_outside_x128)
                                 .field("tick_cumulative_outside", &Tick::tick_cumulative_outside)
                                 .field("seconds_per_liquidity_outside_x128", &Tick::seconds_per_liquidity_outside_x128)
                                 .field("seconds_outside", &Tick::seconds_outside, record::with<num::UintForm<32>>)
                                 .field("initialized", &Tick::initialized)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Position>) {
    static const auto desc = record::RecordBuilder<Position>("Position")
                                 .field("liquidity", &Position::liquidity)
                                 .field("fee_growth_inside_last_x128", &Position::fee_growth_inside_last_x128)
                                 .field("tokens_owed", &Position::tokens_owed)
                                 .build();
    return desc;
}

// Both bounds use the 24-bit signed form.
const record::RecordDesc& describe(record::Tag<TickRange>) {
    static const auto desc = record::RecordBuilder<TickRange>("TickRange")
                                 .field("lower", &TickRange::lower, record::with<num::IntForm<24>>)
                                 .field("upper", &TickRange::upper, record::with<num::IntForm<24>>)
                                 .build();
    return desc;
}

// block_timestamp is held to a 32-bit unsigned form.
const record::RecordDesc& describe(record::Tag<Observation>) {
    static const auto desc =
        record::RecordBuilder<Observation>("Observation")
            .field("block_timestamp", &Observation::block_timestamp, record::with<num::UintForm<32>>)
            .field("tick_cumulative", &Observation::tick_cumulative)
            .field("seconds_per_liquidity_cumulative_x128", &Observation::seconds_per_liquidity_cumulative_x128)
            .field("initialized", &Observation::initialized)
            .build();
    return desc;
}

// Each key is an owner address, read as fixed bytes into owner.bytes, and each value is that
// owner's positions in either shape. An owner given twice replaces the earlier owner's whole map.
Status record_read(record::Reader& r, Positions& out) {
    return read_wrapped_map(r, "Positions", [&](record::Reader& rr) -> Status {
        core::EthAddr owner;
        OMBRELIX_TRY(record::read_fixed_bytes(rr, owner.bytes));
        PositionsByRange positions;
        OMBRELIX_TRY(read_owner_positions(rr, positions));
        out.insert_or_assign(owner, std::move(positions));
        return {};
    });
}

// The owners are written in v's own iteration order, each address as fixed bytes; the positions
// under each owner go through write_owner_positions.
void record_write(record::Writer& w, const Positions& v) {
    w.begin_map(v.size());
    for (const auto& [owner, positions] : v) {
        record::write_fixed_bytes(w, owner.bytes);
        write_owner_positions(w, positions);
    }
    w.end_map();
}

// The ticks, bitmap and observations readers share read_integer_keyed; the name passed in shapes
// only the error messages.
Status record_read(record::Reader& r, TicksMap& out) { return read_integer_keyed(r, "TicksMap", out); }
void record_write(record::Writer& w, const TicksMap& v) { write_sorted(w, v); }
Status record_read(record::Reader& r, TickBitmap& out) { return read_integer_keyed(r, "TickBitmap", out); }
void record_write(record::Writer& w, const TickBitmap& v) { write_sorted(w, v); }
Status record_read(record::Reader& r, ObservationArray& out) { return read_integer_keyed(r, "ObservationArray", out); }

// Observations are written with uint16 integer keys in v's iteration order, not through
// write_sorted.
void record_write(record::Writer& w, const ObservationArray& v) {
    w.begin_map(v.size());
    for (const auto& [index, observation] : v) {
        IntegerKey<std::uint16_t>::write(w, index);
        record::Codec<Observation>::write(w, observation);
    }
    w.end_map();
}

Status record_read(record::Reader& r, UniswapV3State& out) {
    // The structural read comes first, so consistency is checked only after every field is filled
    // in.
    OMBRELIX_TRY(record::read_record(r, state_desc(), &out));
    // A broken rule becomes a reader error, e.g. "Invalid pool state: observation_cardinality 0 <
    // 1"; out keeps the fields already read.
    if (auto rule = broken_state_rule(out)) return err(r.error("Invalid pool state: " + *rule));
    return {};
}

// Writing runs no consistency check.
void record_write(record::Writer& w, const UniswapV3State& v) { record::write_record(w, state_desc(), &v); }

// The rules are checked in a fixed order, and only the first one broken is reported.
std::optional<std::string> broken_state_rule(const UniswapV3State& state) {
    const Slot0& s = state.slot0;
    // A cardinality of 0 is rejected first, so the later checks always compare against a non-empty
    // ring.
    if (s.observation_cardinality < 1) return fmt::format("observation_cardinality {} < 1", s.observation_cardinality);
    // E.g. cardinality 5 with cardinality_next 3 fails here.
    if (s.observation_cardinality > s.observation_cardinality_next) {
        return fmt::format("observation_cardinality {} > observation_cardinality_next {}", s.observation_cardinality,
                           s.observation_cardinality_next);
    }
    // E.g. index 3 with cardinality 3 fails, because the valid indices are 0 through 2.
    if (s.observation_index >= s.observation_cardinality) {
        return fmt::format("observation_index {} >= observation_cardinality {}", s.observation_index,
                           s.observation_cardinality);
    }
    // The lower bound is inclusive and the upper bound exclusive.
    if (s.sqrt_price_x96 < MIN_SQRT_RATIO) {
        return fmt::format("sqrt_price_x96 {} < MIN_SQRT_RATIO {}", s.sqrt_price_x96.to_string(),
                           MIN_SQRT_RATIO.to_string());
    }
    if (s.sqrt_price_x96 >= MAX_SQRT_RATIO) {
        return fmt::format("sqrt_price_x96 {} >= MAX_SQRT_RATIO {}", s.sqrt_price_x96.to_string(),
                           MAX_SQRT_RATIO.to_string());
    }
    // The two range checks above run first, so value() is reached only for a price from
    // MIN_SQRT_RATIO up to MAX_SQRT_RATIO minus one.
    const std::int32_t price_tick = get_tick_at_sqrt_ratio(s.sqrt_price_x96).value();
    // The message shows the stored tick, the price and the tick computed from that price.
    if (!tick_fits_price(s.tick, price_tick, s.sqrt_price_x96)) {
        return fmt::format("tick {} does not match sqrt_price_x96 {} (tick {})", s.tick, s.sqrt_price_x96.to_string(),
                           price_tick);
    }
    return std::nullopt;
}

}  // namespace ombrelix::uniswap_v3
