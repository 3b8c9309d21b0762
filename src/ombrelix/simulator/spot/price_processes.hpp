#pragma once
// The stochastic price processes of the spot oracle and their normal source. Each process keeps its
// current value in its config's `s0` and the Unix second of its last update in `current_timestamp`; every
// update moves both, so a saved process continues where it stood. Time runs in years of 365 days.
//
//   white Gaussian noise:      mean × (1 + vol × z)                       (no memory)
//   geometric Brownian motion: s0 × exp((mean − vol²/2) × dt + vol × √dt × z)
//   Ornstein-Uhlenbeck:        s0 + dt × mean × (mean − s0) + vol × √dt × z  (the level is also the rate)
#include <cstdint>
#include <string>
#include <variant>

#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/util/pcg_rng.hpp"

namespace ombrelix::simulator {

inline constexpr double kSecondsPerYear = 31'536'000.0;

enum class ProcessKind : std::uint8_t { Wgn, Gbm, OU };

// A process's pair and parameters; `s0` is the start value, then the current one.
template <ProcessKind K>
struct ProcessConfig {
    core::TokenSymbolPair pair;
    double s0 = 0.0;
    double mean = 0.0;  // drift (GBM), level (WGN, OU)
    double vol = 0.0;   // volatility (GBM), relative amplitude (WGN), noise amplitude (OU)

    std::string debug_text() const;
    friend bool operator==(const ProcessConfig&, const ProcessConfig&) = default;
};
using WGNProcessConfigCalibrated = ProcessConfig<ProcessKind::Wgn>;
using GBMProcessConfigCalibrated = ProcessConfig<ProcessKind::Gbm>;
using OUProcessConfig = ProcessConfig<ProcessKind::OU>;

// The white-noise and Brownian processes carry a generator of their own, seeded with the process and saved
// with it; the draws come from the entry's NormalProcess.
template <ProcessKind K>
struct SeededProcess {
    util::PcgRng rng;
    ProcessConfig<K> config;
    std::int64_t current_timestamp = 0;

    std::string debug_text() const;
    friend bool operator==(const SeededProcess&, const SeededProcess&) = default;
};
using WGNProcess = SeededProcess<ProcessKind::Wgn>;
using GBMProcess = SeededProcess<ProcessKind::Gbm>;

struct OUProcess {
    OUProcessConfig config;
    std::int64_t current_timestamp = 0;

    std::string debug_text() const;
    friend bool operator==(const OUProcess&, const OUProcess&) = default;
};

struct StochasticProcessKind : std::variant<WGNProcess, GBMProcess, OUProcess> {
    using variant::variant;

    double current_value() const;
    const core::TokenSymbolPair& pair() const;
    // Moves the process to Unix second `t` with the normal draw `z` and returns the new value.
    double next_value(std::int64_t t, double z);

    // Wgn(WGNProcess { ... }), Gbm(...), OU(...).
    std::string debug_text() const;
};

struct NormalProcessConfig {
    double mean = 0.0;
    double std = 1.0;

    std::string debug_text() const;
    friend bool operator==(const NormalProcessConfig&, const NormalProcessConfig&) = default;
};

// The source of a process's normal variates.
struct NormalProcess {
    util::PcgRng rng;
    NormalProcessConfig config;
    bool use_antithetic_variates = false;

    // Mean 0, deviation 1, no antithetic variates, the generator seeded from `seed`.
    static NormalProcess seeded(std::uint64_t seed);
    // mean ± std × (a standard normal draw); NaN, drawing nothing, when `std` is not finite.
    double draw();

    std::string debug_text() const;
    friend bool operator==(const NormalProcess&, const NormalProcess&) = default;
};

}  // namespace ombrelix::simulator
