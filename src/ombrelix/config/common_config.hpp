#pragma once
// The common parameters of a configuration: the interval, given by two timestamps or by two block numbers
// (told apart by the keys present), and the run's parameters beside them in the same map. Any problem
// inside "common" is the one message "data did not match any variant of untagged enum CommonConfig".
#include <optional>
#include <variant>
#include <vector>

#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/num/amount_config.hpp"
#include "ombrelix/record/config_numbers.hpp"
#include "ombrelix/record/enum_desc.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::config {

struct CommonConfigParams {
    core::TokenSymbol numeraire;
    std::optional<record::UInt64Config> block_step_metrics;  // none: the interval's length / 100
    std::optional<bool> collect_all_observables;             // none: true
    // Carried only.
    bool use_arbitrageur = false;
    record::UInt64Config arbitrage_block_frequency;
    std::vector<core::TokenSymbol> mandatory_tokens;
    bool plot_output = false;
    bool save_metrics = false;
    std::optional<core::TokenSymbol> gas_fee_ccy;
    num::AmountConfig gas_fee;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const CommonConfigParams&, const CommonConfigParams&) = default;
};
const record::RecordDesc& describe(record::Tag<CommonConfigParams>);

template <class Bound>
struct Interval {
    Bound start;
    Bound end;
    CommonConfigParams common;
    friend bool operator==(const Interval&, const Interval&) = default;
};
using TimestampInterval = Interval<record::TimestampConfig>;
using BlockNumberInterval = Interval<record::UInt64Config>;
const record::RecordDesc& describe(record::Tag<TimestampInterval>);
const record::RecordDesc& describe(record::Tag<BlockNumberInterval>);

struct CommonConfig : std::variant<TimestampInterval, BlockNumberInterval> {
    using variant::variant;

    const CommonConfigParams& params() const {
        return std::visit([](const auto& v) -> const CommonConfigParams& { return v.common; }, *this);
    }
    // Timestamp { timestamp_start: .., timestamp_end: .., common: .. } or BlockNumber { .. }.
    void write_debug(core::DebugFormatter& f) const;
};
const record::EnumDesc& describe(record::Tag<CommonConfig>);

}  // namespace ombrelix::config
