/*
 * Runs the configuration's field checks as one walk. Each check builds its ValidationPath step by
 * step from the envelope index [0] and appends every breach to a shared report, instead of
 * stopping at the first. validate_config drives the walk through actors, common, environment and
 * spot, in that order. The anonymous helpers cover continuous events, s0/vol pairs, white noise,
 * protocol map keys and event action protocols. validate_action_protocols is a separate pass, run
 * once the built protocol ids are known, that uses the same path shape.
 */
#include "ombrelix/config/config_validation.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/config/validation_rules.hpp"

namespace ombrelix::config {

namespace {

using core::ValidationPath;
using core::ValidationReport;

// Lower bound 0 and no upper bound: zero passes, any negative s0 or vol is reported.
constexpr num::DecimalRange kNonNegative{0.0, std::nullopt};

// A continuous event of frequency 0 would be due again at the block it fired, for ever.
void validate_continuous_events(const StrategyConfig& strategy, const ValidationPath& path, ValidationReport& report) {
    const ValidationPath events = path.field("continuous_events");
    // Each breach lands at continuous_events[i].event.frequency, so a frequency of 0 in the second
    // event is reported at continuous_events[1].event.frequency.
    for (std::size_t i = 0; i < strategy.continuous_events.size(); ++i) {
        const ValidationPath event = events.index(i);
        const ValidationPath body = event.field("event");
        check_at_least(strategy.continuous_events[i].body().frequency.value, 1, body.field("frequency"), report);
    }
}

void validate_s0_vol(const num::Decimal& s0, const num::Decimal& vol, const ValidationPath& path,
                     ValidationReport& report) {
    // Both checks always run, so a negative s0 and a negative vol give two entries.
    check_range(s0, kNonNegative, path.field("s0"), report);
    check_range(vol, kNonNegative, path.field("vol"), report);
}

void validate_wgn(const WgnSpot& spot, const ValidationPath& path, ValidationReport& report) {
    // The pair name is checked before the noise form, so its breach comes first in the report.
    core::TokenSymbolPair::validate(spot.name, path.field("name"), report);
    const ValidationPath wgn = path.field("wgn");
    // The chosen noise form is reported under index 0 of the wgn field, for example
    // spot_list[1].wgn[0].calibrate.
    const ValidationPath form = wgn.index(0);
    std::visit(Overloaded{[&](const CalibratedNoise&) {
                              // A calibrated form is refused whatever it contains; only the
                              // s0/mean/vol form is checked field by field.
                              report.add(form.field("calibrate"), std::string(kCalibratedNoiseRefused));
                          },
                          [&](const SpotMeanProps& props) { validate_s0_vol(props.s0, props.vol, form, report); }},
               spot.wgn);
}

void validate_protocol_keys(const ProtocolConfigs& protocols, const ValidationPath& path, ValidationReport& report) {
    // Each key is validated under a fresh path holding just that key, into the inner report that
    // check_collected hands in, not under `path` directly.
    check_collected(path, report, [&](ValidationReport& inner) {
        for (const auto& [name, config] : protocols.entries)
            core::Identifier::validate(name, ValidationPath().field(name.text()), inner);
    });
}

// Builds the message for an unknown id. With built = [a, b] and id x it gives "unknown protocol
// `x`, expected one of `a`, `b`". A single built id gives "expected `a`", and none gives the
// no-protocol text.
std::string unknown_protocol_text(const core::IdentifierOrAddr& id, const std::vector<core::IdentifierOrAddr>& built) {
    std::string text = "unknown protocol `" + std::string(id.text()) + "`";
    if (built.empty()) return text + ", this configuration builds no protocol";
    text += built.size() == 1 ? ", expected " : ", expected one of ";
    // The first name gets only a backtick and later ones a comma before it, so the list ends with
    // no separator.
    for (std::size_t i = 0; i < built.size(); ++i) text += (i == 0 ? "`" : ", `") + std::string(built[i].text()) + "`";
    return text;
}

// Shared by timed and continuous events, since both expose body().actions with a protocol_id on
// each action.
template <class Event>
void validate_event_protocols(const std::vector<Event>& events, const ValidationPath& path,
                              const std::vector<core::IdentifierOrAddr>& built, ValidationReport& report) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ValidationPath event = path.index(i);
        const ValidationPath body = event.field("event");
        const ValidationPath actions = body.field("actions");
        const auto& listed = events[i].body().actions;
        for (std::size_t k = 0; k < listed.size(); ++k) {
            const core::IdentifierOrAddr& id = listed[k].protocol_id;
            // A linear search for each action; an id found among `built` adds nothing.
            if (std::find(built.begin(), built.end(), id) != built.end()) continue;
            const ValidationPath action = actions.index(k);
            report.add(action.field("protocol_id"), unknown_protocol_text(id, built));
        }
    }
}

}  // namespace

core::ValidationReport validate_action_protocols(const std::vector<ActorConfig>& actors,
                                                 const std::vector<core::IdentifierOrAddr>& built) {
    ValidationReport report;
    const ValidationPath top;
    // Index 0 of the empty path stands for the version envelope, so these paths begin with "[0]."
    // like those of validate_config.
    const ValidationPath root = top.index(0);
    const ValidationPath listed = root.field("actors");
    for (std::size_t i = 0; i < actors.size(); ++i) {
        const ValidationPath actor = listed.index(i);
        const ValidationPath strategy = actor.field("strategy");
        // For each actor, timed events are checked before continuous ones, which fixes the order
        // of entries.
        validate_event_protocols(actors[i].strategy.timed_events, strategy.field("timed_events"), built, report);
        validate_event_protocols(actors[i].strategy.continuous_events, strategy.field("continuous_events"), built,
                                 report);
    }
    return report;
}

core::ValidationReport validate_config(const ConfigVersion& config) {
    ValidationReport report;
    const ValidationPath top;
    const ValidationPath root = top.index(0);
    // The order of these calls sets the order of entries in the report. Each step only adds to the
    // report, so a breach in one part does not stop the others.
    validate_actors(config.actors, root.field("actors"), report);
    validate_common(config.common, root.field("common"), report);
    validate_environment(config.simulation_or_backtest_environment, root.field("simulation_or_backtest_environment"),
                         report);
    // An absent spot section passes. A present one is walked under spot.spot_list[i].
    if (config.spot) {
        const ValidationPath spot = root.field("spot");
        const ValidationPath list = spot.field("spot_list");
        for (std::size_t i = 0; i < config.spot->spot_list.size(); ++i)
            validate_spot(config.spot->spot_list[i], list.index(i), report);
    }
    return report;
}

// A second actor of a name would replace the first one's wallet.
void validate_actors(const std::vector<ActorConfig>& actors, const ValidationPath& path, ValidationReport& report) {
    // Maps each name to the index of its first actor. With names a, b, a, try_emplace keeps index
    // 0, and the third actor gets "duplicate actor name a (actors[0])".
    std::unordered_map<std::string_view, std::size_t> first_of_name;
    for (std::size_t i = 0; i < actors.size(); ++i) {
        const ValidationPath actor = path.index(i);
        const ValidationPath name = actor.field("name");
        // A name that fails validation is still entered in the map, so its repeats are reported as
        // duplicates as well.
        core::Identifier::validate(actors[i].name, name, report);
        const auto [first, fresh] = first_of_name.try_emplace(actors[i].name.text(), i);
        if (!fresh)
            report.add(name, "duplicate actor name " + std::string(actors[i].name.text()) + " (actors[" +
                                 std::to_string(first->second) + "])");
        // Continuous-event frequencies are checked here, within each actor, not in a separate
        // pass.
        validate_continuous_events(actors[i].strategy, actor.field("strategy"), report);
    }
}

// An interval that ends before it starts would run no block at all, or fail later while its blocks load.
void validate_common(const CommonConfig& common, const ValidationPath& path, ValidationReport& report) {
    // The parameters sit in the interval's own nested "common" key, so their paths read
    // [0].common.common.x. They are reported before the interval check.
    validate_common_params(common.params(), path.field("common"), report);
    std::visit(Overloaded{[&](const TimestampInterval& t) {
                              // Equal timestamps pass. Only an end strictly earlier than the start
                              // is reported, with the start's seconds in the message.
                              if (t.end.instant < t.start.instant) {
                                  report.add(path.field("timestamp_end"),
                                             "lower than " + std::to_string(t.start.instant.seconds));
                              }
                          },
                          [&](const BlockNumberInterval& b) {
                              // The end must be at least the start: start 100 with end 100 passes,
                              // end 99 is reported.
                              check_at_least(b.end.value, b.start.value, path.field("block_number_end"), report);
                          }},
               common);
}

void validate_common_params(const CommonConfigParams& params, const ValidationPath& path, ValidationReport& report) {
    // The fee currency is checked only when it is given. The numeraire is always checked, and
    // last.
    if (params.gas_fee_ccy) core::TokenSymbol::validate(*params.gas_fee_ccy, path.field("gas_fee_ccy"), report);
    const ValidationPath tokens = path.field("mandatory_tokens");
    for (std::size_t i = 0; i < params.mandatory_tokens.size(); ++i)
        core::TokenSymbol::validate(params.mandatory_tokens[i], tokens.index(i), report);
    core::TokenSymbol::validate(params.numeraire, path.field("numeraire"), report);
}

void validate_environment(const SimulationOrBacktestEnvironment& environment, const ValidationPath& path,
                          ValidationReport& report) {
    // The chosen environment form is reported under index 0 of its path, as the wgn form is.
    const ValidationPath form = path.index(0);
    std::visit(
        Overloaded{[&](const SimulationEnv& env) {
                       validate_protocol_keys(env.protocols_to_simulate, form.field("protocols_to_simulate"), report);
                   },
                   [&](const BackTestEnv& env) {
                       validate_protocol_keys(env.protocols_to_replay, form.field("protocols_to_replay"), report);
                       // Only the symbol keys of token_addresses are checked here, each under its
                       // own name.
                       check_collected(form.field("token_addresses"), report, [&](ValidationReport& inner) {
                           for (const auto& [symbol, address] : env.token_addresses.entries)
                               core::TokenSymbol::validate(symbol, ValidationPath().field(symbol.text()), inner);
                       });
                   }},
        environment);
}

void validate_spot(const Spot& spot, const ValidationPath& path, ValidationReport& report) {
    // Lets every spot form report its pair under the same "name" field.
    const auto name = [&](const core::TokenSymbolPair& pair) {
        core::TokenSymbolPair::validate(pair, path.field("name"), report);
    };
    // Wgn goes through validate_wgn, which checks both name and noise form. The generic last
    // branch takes every other spot type and checks its name alone.
    std::visit(Overloaded{[&](const WgnSpot& s) { validate_wgn(s, path, report); },
                          [&](const GbmSpot& s) {
                              // GBM reports s0/vol before the name, while OU reports the name
                              // first, so entry order differs between the two forms.
                              validate_s0_vol(s.gbm.s0, s.gbm.vol, path.field("gbm"), report);
                              name(s.name);
                          },
                          [&](const OuSpot& s) {
                              name(s.name);
                              validate_s0_vol(s.ou.s0, s.ou.vol, path.field("ou"), report);
                          },
                          [&](const auto& s) { name(s.name); }},
               spot);
}

}  // namespace ombrelix::config
