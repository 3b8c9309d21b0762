/*
 * Gives the actor configuration its record description and its debug text.
 */
#include "ombrelix/config/actor_config.hpp"

#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::config {

const record::RecordDesc& describe(record::Tag<ActorConfig>) {
    // Only name is required: wallet, strategy and benchmarks take their defaults when missing, and
    // an unknown key is refused.
    static const auto desc = record::RecordBuilder<ActorConfig>("ActorConfig")
                                 .field("name", &ActorConfig::name)
                                 .field("wallet", &ActorConfig::wallet, record::defaulted)
                                 .field("strategy", &ActorConfig::strategy, record::defaulted)
                                 .field("benchmarks", &ActorConfig::benchmarks, record::defaulted)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

void ActorConfig::write_debug(core::DebugFormatter& f) const {
    f.record("ActorConfig")
        .field("name", name)
        .field("wallet", core::debug_map(wallet.entries))
        .field("strategy", strategy)
        .field("benchmarks", core::debug_list(benchmarks))
        .finish();
}

}  // namespace ombrelix::config
