/*
 * Implements the step rules of the three stochastic processes and the normal source that feeds
 * them. `next_value` dispatches on the held process and computes the new value from its config,
 * the years elapsed and a caller-supplied draw `z`. `store` then writes that value into `s0` and
 * the time into `current_timestamp`, so the next step starts from there. `NormalProcess::draw`
 * produces such draws from its own generator. The remaining code formats debug texts and
 * explicitly instantiates the header's templates.
 */
#include "ombrelix/simulator/spot/price_processes.hpp"

#include <cmath>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/simulator/float_texts.hpp"
#include "ombrelix/util/ziggurat_normal.hpp"

namespace ombrelix::simulator {
namespace {

constexpr const char* config_name(ProcessKind kind) {
    switch (kind) {
        // These names are the debug texts' record names.
        case ProcessKind::Wgn: return "WGNProcessConfigCalibrated";
        case ProcessKind::Gbm: return "GBMProcessConfigCalibrated";
        case ProcessKind::OU: return "OUProcessConfig";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

// For example, 86,400 seconds gives 86400 / 31536000 ≈ 0.00274 years. A `to` earlier than `from`
// gives a negative span.
double years_between(std::int64_t from, std::int64_t to) { return static_cast<double>(to - from) / kSecondsPerYear; }

// Uses neither `s0` nor the elapsed time. For example, mean 100, vol 0.02 and z = 1 give 102.
double next_wgn(const WGNProcessConfigCalibrated& c, double z) { return (z * c.vol + 1.0) * c.mean; }

double next_gbm(const GBMProcessConfigCalibrated& c, double dt, double z) {
    // For example, mean 0.05, vol 0.2, dt 1 and z = 0 give s0 × exp(0.05 − 0.02) ≈ 1.0305 × s0.
    return c.s0 * std::exp((c.mean - 0.5 * (c.vol * c.vol)) * dt + c.vol * std::sqrt(dt) * z);
}

double next_ou(const OUProcessConfig& c, double dt, double z) {
    // `mean` is both the pull rate and the level. For example, s0 90, mean 100, dt 0.01 and z = 0
    // give 90 + 0.01 × 100 × 10 = 100.
    return c.s0 + dt * c.mean * (c.mean - c.s0) + c.vol * std::sqrt(dt) * z;
}

template <class P>
double store(P& process, std::int64_t t, double value) {
    // Writing the value into `s0` makes it the starting point of the next step, and returning it
    // lets each visit branch return the stored value.
    process.config.s0 = value;
    process.current_timestamp = t;
    return value;
}

}  // namespace

template <ProcessKind K>
std::string ProcessConfig<K>::debug_text() const {
    return std::string(config_name(K)) + " { pair: " + pair.debug_text() + ", s0: " + debug_f64(s0) +
           ", mean: " + debug_f64(mean) + ", vol: " + debug_f64(vol) + " }";
}
// Explicit instantiations are needed because the template members are defined in this file, not
// the header.
template struct ProcessConfig<ProcessKind::Wgn>;
template struct ProcessConfig<ProcessKind::Gbm>;
template struct ProcessConfig<ProcessKind::OU>;

template <ProcessKind K>
std::string SeededProcess<K>::debug_text() const {
    // `SeededProcess` is instantiated only for Wgn and Gbm, so every kind other than Wgn is Gbm
    // here.
    const std::string name = K == ProcessKind::Wgn ? "WGNProcess" : "GBMProcess";
    return name + " { rng: " + rng.debug_text() + ", config: " + config.debug_text() +
           ", current_timestamp: " + std::to_string(current_timestamp) + " }";
}
template struct SeededProcess<ProcessKind::Wgn>;
template struct SeededProcess<ProcessKind::Gbm>;

std::string OUProcess::debug_text() const {
    return "OUProcess { config: " + config.debug_text() + ", current_timestamp: " + std::to_string(current_timestamp) +
           " }";
}

double StochasticProcessKind::current_value() const {
    // Every alternative keeps its current value in `config.s0`, so one generic lambda covers all
    // three.
    return std::visit([](const auto& p) { return p.config.s0; }, *this);
}

const core::TokenSymbolPair& StochasticProcessKind::pair() const {
    return std::visit([](const auto& p) -> const core::TokenSymbolPair& { return p.config.pair; }, *this);
}

// The elapsed time is computed from the old `current_timestamp` while the arguments are evaluated,
// before `store` overwrites it.
double StochasticProcessKind::next_value(std::int64_t t, double z) {
    return std::visit(
        Overloaded{
            [&](WGNProcess& p) { return store(p, t, next_wgn(p.config, z)); },
            [&](GBMProcess& p) { return store(p, t, next_gbm(p.config, years_between(p.current_timestamp, t), z)); },
            [&](OUProcess& p) { return store(p, t, next_ou(p.config, years_between(p.current_timestamp, t), z)); },
        },
        *this);
}

std::string StochasticProcessKind::debug_text() const {
    return std::visit(Overloaded{
                          [](const WGNProcess& p) { return "Wgn(" + p.debug_text() + ")"; },
                          [](const GBMProcess& p) { return "Gbm(" + p.debug_text() + ")"; },
                          [](const OUProcess& p) { return "OU(" + p.debug_text() + ")"; },
                      },
                      *this);
}

std::string NormalProcessConfig::debug_text() const {
    return "NormalProcessConfig { mean: " + debug_f64(mean) + ", std: " + debug_f64(std) + " }";
}

NormalProcess NormalProcess::seeded(std::uint64_t seed) {
    // A default `NormalProcessConfig` gives mean 0 and deviation 1.
    return NormalProcess{util::PcgRng::seed_from_u64(seed), NormalProcessConfig{}, false};
}

double NormalProcess::draw() {
    // Only `std` is checked: a NaN mean still draws. Returning early leaves the generator
    // unadvanced.
    if (!std::isfinite(config.std)) return std::nan("");
    const double deviation = config.std * util::ziggurat_standard_normal(rng);
    // Antithetic mode flips the sign of the deviation. For example, with mean 0, std 1 and a
    // standard draw of 0.7, the result is −0.7 instead of 0.7.
    return use_antithetic_variates ? config.mean - deviation : config.mean + deviation;
}

std::string NormalProcess::debug_text() const {
    return "NormalProcess { rng: " + rng.debug_text() + ", config: " + config.debug_text() +
           ", use_antithetic_variates: " + (use_antithetic_variates ? "true" : "false") + " }";
}

}  // namespace ombrelix::simulator
