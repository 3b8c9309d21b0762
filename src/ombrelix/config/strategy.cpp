/*
 * Debug text and the record description of a strategy, for both the configuration side and the
 * converted side.
 */
#include "ombrelix/config/strategy.hpp"

#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::config {

template <class S>
void StrategyOf<S>::write_debug(core::DebugFormatter& f) const {
    f.record(S::name("Strategy"))
        .field("timed_events", core::debug_list(timed_events))
        .field("continuous_events", core::debug_list(continuous_events))
        .field("custom_variables", core::debug_list(custom_variables))
        .finish();
}

template <class S>
const record::RecordDesc& describe(record::Tag<StrategyOf<S>>) {
    using T = StrategyOf<S>;
    // Built once on the first call and reused after that. Each list may be absent when read, and
    // is then empty; each is left out when written if empty; an unknown key makes reading fail.
    static const auto desc =
        record::RecordBuilder<T>(S::name("Strategy"))
            .field("timed_events", &T::timed_events, record::defaulted, record::skip_if_empty)
            .field("continuous_events", &T::continuous_events, record::defaulted, record::skip_if_empty)
            .field("custom_variables", &T::custom_variables, record::defaulted, record::skip_if_empty)
            .deny_unknown_fields()
            .build();
    return desc;
}

// The templates are defined here, so both sides are instantiated explicitly; any other side would
// fail to link.
template struct StrategyOf<ConfigSide>;
template struct StrategyOf<ConvertedSide>;
template const record::RecordDesc& describe(record::Tag<StrategyOf<ConfigSide>>);
template const record::RecordDesc& describe(record::Tag<StrategyOf<ConvertedSide>>);

}  // namespace ombrelix::config
