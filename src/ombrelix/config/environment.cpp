/*
 * Defines how the environment section is read and printed. SimulationOrBacktestEnvironment has two
 * newtype variants, told apart by the keys simulation_environment and backtest_environment. Each
 * variant is a record that refuses unknown keys, and all of their fields are marked defaulted.
 * Protocol configurations are kept as ordered maps from identifier to raw JSON value, and tokens
 * info as an ordered map of TokenDetail. The debug writers print those maps entry by entry.
 */
#include "ombrelix/config/environment.hpp"

#include "ombrelix/config/json_value_debug.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/text_form.hpp"
#include "ombrelix/record/forms.hpp"

namespace ombrelix::config {
namespace {

using ProtocolConfigsForm = record::OrderedMapOf<record::Codec<core::Identifier>, record::JsonValueForm>;
using TokensInfoForm = record::OrderedMapOf<core::BareSharedStr, record::Codec<TokenDetail>>;

// Returns a closure that holds protocols by reference, so it must be used while protocols is
// alive. Each value is printed through debug_json.
auto debug_protocols(const ProtocolConfigs& protocols) {
    return [&protocols](core::DebugFormatter& f) {
        auto map = f.map();
        for (const auto& [name, value] : protocols.entries) map.entry(name, debug_json(value));
        map.finish();
    };
}

}  // namespace

// Only "decimals" is accepted; any other key in a token's detail is refused.
const record::RecordDesc& describe(record::Tag<TokenDetail>) {
    static const auto desc = record::RecordBuilder<TokenDetail>("TokenDetail")
                                 .field("decimals", &TokenDetail::decimals)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

// Seed, tokens_info and protocols_to_simulate are all marked defaulted; the two maps are read
// through the ordered forms above.
const record::RecordDesc& describe(record::Tag<SimulationEnv>) {
    static const auto desc =
        record::RecordBuilder<SimulationEnv>("SimulationEnv")
            .field("seed", &SimulationEnv::seed, record::defaulted)
            .field("tokens_info", &SimulationEnv::tokens_info, record::defaulted, record::with<TokensInfoForm>)
            .field("protocols_to_simulate", &SimulationEnv::protocols_to_simulate, record::defaulted,
                   record::with<ProtocolConfigsForm>)
            .deny_unknown_fields()
            .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<BackTestEnv>) {
    // token_addresses uses its type's own form. protocols_to_replay shares the identifier-to-JSON
    // form with protocols_to_simulate.
    static const auto desc = record::RecordBuilder<BackTestEnv>("BackTestEnv")
                                 .field("token_addresses", &BackTestEnv::token_addresses, record::defaulted)
                                 .field("protocols_to_replay", &BackTestEnv::protocols_to_replay, record::defaulted,
                                        record::with<ProtocolConfigsForm>)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

// The variant is picked by which of the two keys is present.
const record::EnumDesc& describe(record::Tag<SimulationOrBacktestEnvironment>) {
    static const auto desc = record::EnumBuilder<SimulationOrBacktestEnvironment>("SimulationOrBacktestEnvironment")
                                 .newtype<SimulationEnv>("simulation_environment")
                                 .newtype<BackTestEnv>("backtest_environment")
                                 .build();
    return desc;
}

void TokenDetail::write_debug(core::DebugFormatter& f) const {
    f.record("TokenDetail").field("decimals", decimals).finish();
}

void SimulationEnv::write_debug(core::DebugFormatter& f) const {
    f.record("SimulationEnv")
        .field("seed", seed)
        .field("tokens_info", core::debug_map(tokens_info.entries))
        .field("protocols_to_simulate", debug_protocols(protocols_to_simulate))
        .finish();
}

void BackTestEnv::write_debug(core::DebugFormatter& f) const {
    f.record("BackTestEnv")
        .field("token_addresses", core::debug_map(token_addresses.entries))
        .field("protocols_to_replay", debug_protocols(protocols_to_replay))
        .finish();
}

void SimulationOrBacktestEnvironment::write_debug(core::DebugFormatter& f) const {
    // A SimulationEnv is printed as Simulation(..); any other value is printed as Backtest(..).
    if (const auto* sim = std::get_if<SimulationEnv>(this)) return f.tuple("Simulation").field(*sim).finish();
    f.tuple("Backtest").field(std::get<BackTestEnv>(*this)).finish();
}

}  // namespace ombrelix::config
