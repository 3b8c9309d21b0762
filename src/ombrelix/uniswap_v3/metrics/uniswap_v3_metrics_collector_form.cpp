/*
 * Reads and writes the metrics collector and the records inside it through the record library's
 * reader and writer. Each record's field description is built once, as a function-local static.
 * The collector's description attaches its own forms to the fields that need them: 24-bit
 * integers, token texts checked as symbols, the tick-keyed map and the owner-keyed maps. Nested
 * maps are read from either a map or a list through read_map_or_list. record_write stores the
 * settled copy of the collector, and record_read fills a fresh collector that replaces `out` only
 * once the whole read succeeds.
 */
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector_form.hpp"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "ombrelix/core/pair_form.hpp"
#include "ombrelix/num/int_form.hpp"
#include "ombrelix/num/uint_form.hpp"
#include "ombrelix/record/forms.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_form.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using record::Kind;
using record::Status;
using record::Token;

// Reads the entries of a map or the elements of a list; read_one reads one entry (key and value) or one
// element.
template <class ReadOne>
Status read_map_or_list(record::Reader& r, ReadOne&& read_one) {
    // The container's depth is kept so that an error raised anywhere inside the loop is reported
    // by r.fail against this level.
    const std::size_t level = r.depth();
    const Token head = OMBRELIX_TRY(r.next(record::Hint::Any));
    // Only a map or a sequence is accepted; any other token ends the read before anything is
    // entered.
    if (head.kind != Kind::Map && head.kind != Kind::Seq) return err(r.invalid_type(head, "a map"));
    const bool is_map = head.kind == Kind::Map;
    OMBRELIX_TRY(r.enter(head));
    for (;;) {
        // A map advances one key and value at a time, a list one element at a time. The result is
        // an error, false at the end of the container, or true when another item follows.
        auto more = is_map ? r.next_entry() : r.next_element();
        if (!more) return err(r.fail(std::move(more).error(), level));
        // An empty container ends here at once and adds nothing to the output.
        if (!*more) return {};
        // read_one is told which kind of container it is in, so a caller can refuse a list or read
        // a list element differently from a map entry.
        Status st = read_one(r, is_map);
        if (!st) return err(r.fail(std::move(st).error(), level));
    }
}

// The fee, an unsigned 24-bit integer held in 32 bits.
struct FeeForm {
    static Status read(record::Reader& r, std::uint32_t& out) {
        num::Uint<24> fee;
        OMBRELIX_TRY(num::UintForm<24>::read(r, fee));
        // The reader has already bounded the value to 24 bits, and its first limb is taken as the
        // fee.
        out = static_cast<std::uint32_t>(fee.limb(0));
        return {};
    }
    static void write(record::Writer& w, const std::uint32_t& fee) { num::UintForm<24>::write(w, num::Uint<24>(fee)); }
};

// A token symbol held as its text: read as a core::TokenSymbol, so that a text no symbol has fails with the
// symbol's own error.
struct TokenSymbolText {
    static Status read(record::Reader& r, core::SharedStr& out) {
        // Reading through core::TokenSymbol refuses a text that is not a symbol. Only the symbol's
        // shared text is kept.
        out = OMBRELIX_TRY(record::read_new<core::TokenSymbol>(r)).shared();
        return {};
    }
    // The text is written as it is, so it reads back through the same symbol check.
    static void write(record::Writer& w, const core::SharedStr& text) { w.str(text.view()); }
};
using TokenPairForm = core::PairOf<core::SharedStr, TokenSymbolText>;

struct TickNetForm {
    static Status read(record::Reader& r, std::map<std::int32_t, I128>& out) {
        // The map-or-list flag is ignored: each item is read as a 24-bit tick followed by its net
        // liquidity.
        return read_map_or_list(r, [&](record::Reader& rr, bool) -> Status {
            std::int32_t tick = 0;
            OMBRELIX_TRY(num::IntForm<24>::read(rr, tick));
            I128 net;
            OMBRELIX_TRY(record::Codec<I128>::read(rr, net));
            // A tick that appears twice keeps the net read last.
            out.insert_or_assign(tick, net);
            return {};
        });
    }
    static void write(record::Writer& w, const std::map<std::int32_t, I128>& map) {
        w.begin_map(map.size());
        for (const auto& [tick, net] : map) {
            // Each tick is written as its decimal text key, for example tick -60 as "-60".
            w.str(std::to_string(tick));
            record::Codec<I128>::write(w, net);
        }
        w.end_map();
    }
};

// A map entry is a range key with its metrics; a list element is a [range, metrics] tuple, the
// text form that write_owner_metrics produces. A range that appears twice keeps the metrics read
// last.
Status read_owner_metrics(record::Reader& r, PositionMetricsByRange& out) {
    return read_map_or_list(r, [&](record::Reader& rr, bool is_map) -> Status {
        if (is_map) {
            TickRange range;
            OMBRELIX_TRY(record::Codec<TickRange>::read(rr, range));
            PositionMetrics metrics;
            OMBRELIX_TRY(record::Codec<PositionMetrics>::read(rr, metrics));
            out.insert_or_assign(range, std::move(metrics));
            return {};
        }
        std::tuple<TickRange, PositionMetrics> entry;
        OMBRELIX_TRY((record::Codec<std::tuple<TickRange, PositionMetrics>>::read(rr, entry)));
        out.insert_or_assign(std::get<0>(entry), std::move(std::get<1>(entry)));
        return {};
    });
}

void write_owner_metrics(record::Writer& w, const PositionMetricsByRange& by_range) {
    // Binary writers keep TickRange records as map keys, in the map's range order.
    if (w.binary()) {
        w.begin_map(by_range.size());
        for (const auto& [range, metrics] : by_range) {
            record::Codec<TickRange>::write(w, range);
            record::Codec<PositionMetrics>::write(w, metrics);
        }
        w.end_map();
        return;
    }
    // Text writers get a list of two-element sequences in the same range order, which
    // read_owner_metrics reads back as tuples.
    w.begin_seq(by_range.size());
    for (const auto& [range, metrics] : by_range) {
        w.begin_seq(2);
        record::Codec<TickRange>::write(w, range);
        record::Codec<PositionMetrics>::write(w, metrics);
        w.end_seq();
    }
    w.end_seq();
}

struct PositionsForm {
    using Map = std::map<core::EthAddr, PositionMetricsByRange>;
    static Status read(record::Reader& r, Map& out) {
        return read_map_or_list(r, [&](record::Reader& rr, bool is_map) -> Status {
            // The owners level must be a map; a list of owners is refused.
            if (!is_map) return err(record::ReadError("expected a map of owners"));
            core::EthAddr owner;
            OMBRELIX_TRY(record::Codec<core::EthAddr>::read(rr, owner));
            // out[owner] reuses the entry of an owner that appears twice, so its ranges are merged
            // and a repeated range is overwritten.
            return read_owner_metrics(rr, out[owner]);
        });
    }
    static void write(record::Writer& w, const Map& map) {
        w.begin_map(map.size());
        for (const auto& [owner, by_range] : map) {
            record::Codec<core::EthAddr>::write(w, owner);
            write_owner_metrics(w, by_range);
        }
        w.end_map();
    }
};

struct LabelsForm {
    using Map = std::map<core::EthAddr, LabeledRanges>;
    static Status read(record::Reader& r, Map& out) {
        return read_map_or_list(r, [&](record::Reader& rr, bool is_map) -> Status {
            if (!is_map) return err(record::ReadError("expected a map of owners"));
            core::EthAddr owner;
            OMBRELIX_TRY(record::Codec<core::EthAddr>::read(rr, owner));
            // The owner's entry is created before its labels are read, so an owner with an empty
            // label map still appears in the result.
            auto& labels = out[owner];
            return read_map_or_list(rr, [&](record::Reader& r3, bool inner_is_map) -> Status {
                if (!inner_is_map) return err(record::ReadError("expected a map of labels"));
                core::SharedStr label;
                OMBRELIX_TRY(record::Codec<core::SharedStr>::read(r3, label));
                TickRange range;
                OMBRELIX_TRY(record::Codec<TickRange>::read(r3, range));
                // A repeated label keeps the range read last.
                labels.insert_or_assign(std::move(label), range);
                return {};
            });
        });
    }
    static void write(record::Writer& w, const Map& map) {
        w.begin_map(map.size());
        for (const auto& [owner, labels] : map) {
            record::Codec<core::EthAddr>::write(w, owner);
            w.begin_map(labels.size());
            for (const auto& [label, range] : labels) {
                record::Codec<core::SharedStr>::write(w, label);
                record::Codec<TickRange>::write(w, range);
            }
            w.end_map();
        }
        w.end_map();
    }
};

}  // namespace

const record::RecordDesc& describe(record::Tag<ProtocolLvr>) {
    // The names given here are the keys under which each member is stored and looked up when read.
    static const auto desc = record::RecordBuilder<ProtocolLvr>("ProtocolLvr")
                                 .field("last_block", &ProtocolLvr::last_block)
                                 .field("last_price", &ProtocolLvr::last_price)
                                 .field("last_price_before", &ProtocolLvr::last_price_before)
                                 .field("current_vol_delta", &ProtocolLvr::current_vol_delta)
                                 .field("volatility", &ProtocolLvr::volatility)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<PositionLvr>) {
    static const auto desc = record::RecordBuilder<PositionLvr>("PositionLvr")
                                 .field("active_liquidity", &PositionLvr::active_liquidity)
                                 .field("last_delta", &PositionLvr::last_delta)
                                 .field("lvr", &PositionLvr::lvr)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<ImpermanentLossOpenPosition>) {
    static const auto desc = record::RecordBuilder<ImpermanentLossOpenPosition>("ImpermanentLossOpenPosition")
                                 .field("price", &ImpermanentLossOpenPosition::price)
                                 .field("liquidity", &ImpermanentLossOpenPosition::liquidity)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<PositionMetrics>) {
    using M = PositionMetrics;
    // The description lists fifteen stored fields of PositionMetrics, from the label to the last
    // loss-versus-rebalancing update.
    static const auto desc = record::RecordBuilder<M>("PositionMetrics")
                                 .field("label", &M::label)
                                 .field("tokens_owed", &M::tokens_owed)
                                 .field("fees_owed", &M::fees_owed)
                                 .field("fee_growth_inside_last_x128", &M::fee_growth_inside_last_x128)
                                 .field("liquidity", &M::liquidity)
                                 .field("tokens_collected", &M::tokens_collected)
                                 .field("fees_collected", &M::fees_collected)
                                 .field("il_open_positions", &M::il_open_positions)
                                 .field("abs_pl_num", &M::abs_pl_num)
                                 .field("price_range", &M::price_range)
                                 .field("sqrt_price_range", &M::sqrt_price_range)
                                 .field("initial_sqrt_price", &M::initial_sqrt_price)
                                 .field("current_unscaled_lvr", &M::current_unscaled_lvr)
                                 .field("lvr", &M::lvr)
                                 .field("last_lvr_update", &M::last_lvr_update)
                                 .build();
    return desc;
}

namespace {

// tracked_ranges and lvr_run are not described, so they are neither written nor read. A read
// collector keeps their default state.
const record::RecordDesc& collector_desc() {
    using C = UniswapV3MetricsCollector;
    static const auto desc = record::RecordBuilder<C>("UniswapV3MetricsCollector")
                                 .field("id", &C::id)
                                 .field("fee", &C::fee, record::with<FeeForm>)
                                 .field("tick_spacing", &C::tick_spacing, record::with<num::IntForm<24>>)
                                 .field("tokens", &C::tokens, record::with<TokenPairForm>)
                                 .field("token_decimals", &C::token_decimals)
                                 .field("last_tick", &C::last_tick, record::with<num::IntForm<24>>)
                                 .field("last_liquidity", &C::last_liquidity)
                                 .field("last_sqrt_price_x96", &C::last_sqrt_price_x96)
                                 .field("ticks_liquidity_net", &C::ticks_liquidity_net, record::with<TickNetForm>)
                                 .field("total_volume", &C::total_volume)
                                 .field("total_fee", &C::total_fee)
                                 .field("lvr", &C::lvr)
                                 .field("positions", &C::positions, record::with<PositionsForm>)
                                 .field("labeled_positions", &C::labeled_positions, record::with<LabelsForm>)
                                 .build();
    return desc;
}

}  // namespace

record::Status record_read(record::Reader& r, UniswapV3MetricsCollector& out) {
    // Reading into a fresh collector leaves `out` untouched when the read fails. It also leaves
    // the caches in their default state rather than in whatever state `out` held before.
    UniswapV3MetricsCollector read;
    OMBRELIX_TRY(record::read_record(r, collector_desc(), &read));
    out = std::move(read);
    return {};
}

void record_write(record::Writer& w, const UniswapV3MetricsCollector& c) {
    // The settled copy is what gets stored, so the positions' loss-versus-rebalancing is settled
    // in the written form while `c` stays as it was.
    const UniswapV3MetricsCollector settled = c.settled();
    record::write_record(w, collector_desc(), &settled);
}

}  // namespace ombrelix::uniswap_v3
