/*
 * Builds the record descriptions used to save the price processes and read them back. Each
 * `describe` overload builds its description once, in a function-local static on the first call,
 * and then keeps returning that same reference. The config records described here are also the
 * types of the processes' `config` fields, and `StochasticProcessKind` is described as an enum
 * over the three process records. The template overloads are explicitly instantiated for each
 * kind, since their definitions live in this file.
 */
#include "ombrelix/simulator/spot/price_processes_form.hpp"

#include "ombrelix/record/forms.hpp"
#include "ombrelix/util/pcg_rng_form.hpp"

namespace ombrelix::simulator {
namespace {

constexpr const char* config_record_name(ProcessKind kind) {
    switch (kind) {
        // These names are the same as the ones `debug_text` prints for the configs.
        case ProcessKind::Wgn: return "WGNProcessConfigCalibrated";
        case ProcessKind::Gbm: return "GBMProcessConfigCalibrated";
        case ProcessKind::OU: return "OUProcessConfig";
    }
    return "";
}

}  // namespace

template <ProcessKind K>
const record::RecordDesc& describe(record::Tag<ProcessConfig<K>>) {
    using C = ProcessConfig<K>;
    // The static is built once per instantiation, and C++ makes its initialization thread-safe.
    // Fields are written in the order they are added here.
    static const auto desc = record::RecordBuilder<C>(config_record_name(K))
                                 .field("pair", &C::pair)
                                 .field("s0", &C::s0, record::with<record::NullAsNaN>)
                                 .field("mean", &C::mean, record::with<record::NullAsNaN>)
                                 .field("vol", &C::vol, record::with<record::NullAsNaN>)
                                 .build();
    return desc;
}
// Explicit instantiations for the three config kinds, since callers see only the declaration.
template const record::RecordDesc& describe(record::Tag<WGNProcessConfigCalibrated>);
template const record::RecordDesc& describe(record::Tag<GBMProcessConfigCalibrated>);
template const record::RecordDesc& describe(record::Tag<OUProcessConfig>);

template <ProcessKind K>
const record::RecordDesc& describe(record::Tag<SeededProcess<K>>) {
    using P = SeededProcess<K>;
    // Only the Wgn and Gbm kinds are instantiated, so any kind other than Wgn gets the name
    // "GBMProcess".
    static const auto desc = record::RecordBuilder<P>(K == ProcessKind::Wgn ? "WGNProcess" : "GBMProcess")
                                 .field("rng", &P::rng)
                                 .field("config", &P::config)
                                 .field("current_timestamp", &P::current_timestamp)
                                 .build();
    return desc;
}
template const record::RecordDesc& describe(record::Tag<WGNProcess>);
template const record::RecordDesc& describe(record::Tag<GBMProcess>);

const record::RecordDesc& describe(record::Tag<OUProcess>) {
    static const auto desc = record::RecordBuilder<OUProcess>("OUProcess")
                                 .field("config", &OUProcess::config)
                                 .field("current_timestamp", &OUProcess::current_timestamp)
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<StochasticProcessKind>) {
    // Each alternative is stored under the same name that `StochasticProcessKind::debug_text`
    // prints as its prefix.
    static const auto desc = record::EnumBuilder<StochasticProcessKind>("StochasticProcessKind")
                                 .newtype<WGNProcess>("Wgn")
                                 .newtype<GBMProcess>("Gbm")
                                 .newtype<OUProcess>("OU")
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<NormalProcessConfig>) {
    static const auto desc = record::RecordBuilder<NormalProcessConfig>("NormalProcessConfig")
                                 .field("mean", &NormalProcessConfig::mean, record::with<record::NullAsNaN>)
                                 .field("std", &NormalProcessConfig::std, record::with<record::NullAsNaN>)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<NormalProcess>) {
    static const auto desc = record::RecordBuilder<NormalProcess>("NormalProcess")
                                 .field("rng", &NormalProcess::rng)
                                 .field("config", &NormalProcess::config)
                                 .field("use_antithetic_variates", &NormalProcess::use_antithetic_variates)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
