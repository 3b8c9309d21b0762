/*
 * Prints a token's metadata and describes its stored form as three fields, in the order name,
 * symbol, decimals.
 */
#include "ombrelix/simulator/token_metadata.hpp"

namespace ombrelix::simulator {

std::string TokenMetadata::debug_text() const {
    // std::to_string widens the uint8_t, so decimals prints as a number rather than as a
    // character.
    return "TokenMetadata { name: " + name.debug_text() + ", symbol: " + symbol.debug_text() +
           ", decimals: " + std::to_string(decimals) + " }";
}

const record::RecordDesc& describe(record::Tag<TokenMetadata>) {
    using T = TokenMetadata;
    static const auto desc = record::RecordBuilder<T>("TokenMetadata")
                                 .field("name", &T::name)
                                 .field("symbol", &T::symbol)
                                 .field("decimals", &T::decimals)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
