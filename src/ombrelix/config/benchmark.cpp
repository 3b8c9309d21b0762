/*
 * Gives benchmarks their enumeration description, their debug text and their record descriptions
 * for both the configuration and the converted side. Each description is built on its first call
 * and then kept, and the explicit instantiations at the end let code that sees only the header
 * link.
 */
#include "ombrelix/config/benchmark.hpp"

#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::config {

const record::EnumDesc& describe(record::Tag<BenchmarkStrategy>) {
    // The written names are "hodl" and "long_token", which differ from the names the debug text
    // shows.
    static const auto desc = record::EnumBuilder<BenchmarkStrategy>("BenchmarkStrategy")
                                 .unit("hodl", BenchmarkStrategy::Hodl)
                                 .unit("long_token", BenchmarkStrategy::LongToken)
                                 .build();
    return desc;
}

template <class S>
void BenchmarkParamsOf<S>::write_debug(core::DebugFormatter& f) const {
    f.record(S::name("BenchmarkParams")).field("token", token).finish();
}

template <class S>
void BenchmarkOf<S>::write_debug(core::DebugFormatter& f) const {
    f.record(S::name("Benchmark"))
        .field("strategy_name",
               [this](core::DebugFormatter& g) {
                   // Debug text uses the enumerator names Hodl and LongToken; any value other than
                   // Hodl shows as LongToken.
                   g.unit(strategy_name == BenchmarkStrategy::Hodl ? "Hodl" : "LongToken");
               })
        .field("params", params)
        .finish();
}

template <class S>
const record::RecordDesc& describe(record::Tag<BenchmarkParamsOf<S>>) {
    using P = BenchmarkParamsOf<S>;
    // A params record holds only token; any other key is refused.
    static const auto desc =
        record::RecordBuilder<P>(S::name("BenchmarkParams")).field("token", &P::token).deny_unknown_fields().build();
    return desc;
}

template <class S>
const record::RecordDesc& describe(record::Tag<BenchmarkOf<S>>) {
    using B = BenchmarkOf<S>;
    // strategy_name is required, absent params are left out when written, and an unknown key is
    // refused.
    static const auto desc = record::RecordBuilder<B>(S::name("Benchmark"))
                                 .field("strategy_name", &B::strategy_name)
                                 .field("params", &B::params, record::skip_if_absent)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

template struct BenchmarkParamsOf<ConfigSide>;
template struct BenchmarkParamsOf<ConvertedSide>;
template struct BenchmarkOf<ConfigSide>;
template struct BenchmarkOf<ConvertedSide>;
template const record::RecordDesc& describe(record::Tag<BenchmarkParamsOf<ConfigSide>>);
template const record::RecordDesc& describe(record::Tag<BenchmarkParamsOf<ConvertedSide>>);
template const record::RecordDesc& describe(record::Tag<BenchmarkOf<ConfigSide>>);
template const record::RecordDesc& describe(record::Tag<BenchmarkOf<ConvertedSide>>);

}  // namespace ombrelix::config
