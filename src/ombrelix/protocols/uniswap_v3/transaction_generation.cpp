/*
 * Tells the record layer how each transaction-generation type is read and written. Each describe
 * builds its description once, in a function-local static that is initialised on the first call,
 * and returns a reference to it. Records map keys to member pointers, and enums map tag names to
 * the alternatives of a variant. Every record here except Discrete refuses unknown keys.
 */
#include "ombrelix/protocols/uniswap_v3/transaction_generation.hpp"

namespace ombrelix::protocols {

const record::RecordDesc& describe(record::Tag<PoissonDistribution>) {
    static const auto desc = record::RecordBuilder<PoissonDistribution>("PoissonDistribution")
                                 .field("nb_of_users_to_simulate", &PoissonDistribution::nb_of_users_to_simulate)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<LinearDistribution>) {
    static const auto desc = record::RecordBuilder<LinearDistribution>("LinearDistribution")
                                 .field("nb_of_users_to_simulate", &LinearDistribution::nb_of_users_to_simulate)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<FrequencyDistribution>) {
    // The tag "poisson" carries a PoissonDistribution body and "linear" a LinearDistribution; the
    // tag chooses the variant's alternative.
    static const auto desc = record::EnumBuilder<FrequencyDistribution>("FrequencyDistribution")
                                 .newtype<PoissonDistribution>("poisson")
                                 .newtype<LinearDistribution>("linear")
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<UniformDistribution>) {
    static const auto desc = record::RecordBuilder<UniformDistribution>("UniformDistribution")
                                 .field("min", &UniformDistribution::min)
                                 .field("max", &UniformDistribution::max)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<NormalDistribution>) {
    static const auto desc = record::RecordBuilder<NormalDistribution>("NormalDistribution")
                                 .field("mean", &NormalDistribution::mean)
                                 .field("std", &NormalDistribution::std)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

// The one record whose other keys are skipped.
const record::RecordDesc& describe(record::Tag<Discrete>) {
    static const auto desc = record::RecordBuilder<Discrete>("Discrete").field("weights", &Discrete::weights).build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<ValueDistribution>) {
    // Alternatives are named by index, not by type, because Discrete appears twice: a type could
    // not say which of the two is meant. "discrete" reads into alternative 2 and
    // "two_dim_discrete" into 3, so each writes back under its own tag.
    static const auto desc = record::EnumBuilder<ValueDistribution>("ValueDistribution")
                                 .newtype<0>("uniform")
                                 .newtype<1>("normal")
                                 .newtype<2>("discrete")
                                 .newtype<3>("two_dim_discrete")
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<TransactionGenerationParams>) {
    static const auto desc = record::RecordBuilder<TransactionGenerationParams>("TransactionGenerationParams")
                                 .field("tick_spacing", &TransactionGenerationParams::tick_spacing)
                                 .field("frequency", &TransactionGenerationParams::frequency)
                                 .field("values", &TransactionGenerationParams::values, record::defaulted)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

}  // namespace ombrelix::protocols
