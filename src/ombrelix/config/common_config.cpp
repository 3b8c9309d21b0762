/*
 * Gives the common configuration its record descriptions and its debug text. The common parameters
 * are flattened into the same object as the interval bounds, which are either timestamps or block
 * numbers. The two interval shapes are marked by no tag, so an object's fields alone tell them
 * apart. Debug text shows each bound in its own form: a timestamp wrapped around its instant, a
 * block number as it is.
 */
#include "ombrelix/config/common_config.hpp"

#include "ombrelix/config/instant_debug.hpp"
#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::config {
namespace {

// Returns a writer lambda that holds a reference to t, so it must be used while t is alive. It
// shows the bound as TimestampConfig(instant).
auto debug_bound(const record::TimestampConfig& t) {
    return [&t](core::DebugFormatter& f) { f.tuple("TimestampConfig").field(debug_instant(t.instant)).finish(); };
}
// Block-number bounds need no wrapping and go to the formatter unchanged.
const record::UInt64Config& debug_bound(const record::UInt64Config& n) { return n; }

}  // namespace

const record::RecordDesc& describe(record::Tag<CommonConfigParams>) {
    using P = CommonConfigParams;
    // numeraire, block_step_metrics, collect_all_observables and gas_fee_ccy are required; the
    // other keys take their defaults when missing, and an unknown key is refused.
    static const auto desc = record::RecordBuilder<P>("CommonConfigParams")
                                 .field("numeraire", &P::numeraire)
                                 .field("block_step_metrics", &P::block_step_metrics)
                                 .field("collect_all_observables", &P::collect_all_observables)
                                 .field("use_arbitrageur", &P::use_arbitrageur, record::defaulted)
                                 .field("arbitrage_block_frequency", &P::arbitrage_block_frequency, record::defaulted)
                                 .field("mandatory_tokens", &P::mandatory_tokens, record::defaulted)
                                 .field("plot_output", &P::plot_output, record::defaulted)
                                 .field("save_metrics", &P::save_metrics, record::defaulted)
                                 .field("gas_fee_ccy", &P::gas_fee_ccy)
                                 .field("gas_fee", &P::gas_fee, record::defaulted)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<TimestampInterval>) {
    // The common parameters are flattened into the same object, so their keys sit beside
    // timestamp_start and timestamp_end.
    static const auto desc = record::RecordBuilder<TimestampInterval>("Timestamp")
                                 .field("timestamp_start", &TimestampInterval::start)
                                 .field("timestamp_end", &TimestampInterval::end)
                                 .flatten(&TimestampInterval::common)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<BlockNumberInterval>) {
    // The same shape with block-number bounds; the record name BlockNumber matches the variant
    // name given below.
    static const auto desc = record::RecordBuilder<BlockNumberInterval>("BlockNumber")
                                 .field("block_number_start", &BlockNumberInterval::start)
                                 .field("block_number_end", &BlockNumberInterval::end)
                                 .flatten(&BlockNumberInterval::common)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<CommonConfig>) {
    // Untagged, so a written object carries no variant name: the timestamp_ bound keys mark a
    // Timestamp and the block_number_ bound keys mark a BlockNumber.
    static const auto desc = record::EnumBuilder<CommonConfig>("CommonConfig")
                                 .untagged()
                                 .struct_variant<TimestampInterval>("Timestamp")
                                 .struct_variant<BlockNumberInterval>("BlockNumber")
                                 .build();
    return desc;
}

void CommonConfigParams::write_debug(core::DebugFormatter& f) const {
    f.record("CommonConfigParams")
        .field("numeraire", numeraire)
        .field("block_step_metrics", block_step_metrics)
        .field("collect_all_observables", collect_all_observables)
        .field("use_arbitrageur", use_arbitrageur)
        .field("arbitrage_block_frequency", arbitrage_block_frequency)
        .field("mandatory_tokens", core::debug_list(mandatory_tokens))
        .field("plot_output", plot_output)
        .field("save_metrics", save_metrics)
        .field("gas_fee_ccy", gas_fee_ccy)
        .field("gas_fee", gas_fee)
        .finish();
}

void CommonConfig::write_debug(core::DebugFormatter& f) const {
    // CommonConfig is visited as its own variant. The held interval type picks the record and
    // field names, and overload resolution on debug_bound picks how each bound is shown.
    std::visit(
        [&](const auto& v) {
            // Settled at compile time for each alternative, so one lambda serves both interval
            // types.
            const bool timestamps = std::is_same_v<std::decay_t<decltype(v)>, TimestampInterval>;
            f.record(timestamps ? "Timestamp" : "BlockNumber")
                .field(timestamps ? "timestamp_start" : "block_number_start", debug_bound(v.start))
                .field(timestamps ? "timestamp_end" : "block_number_end", debug_bound(v.end))
                .field("common", v.common)
                .finish();
        },
        *this);
}

}  // namespace ombrelix::config
