/*
 * Formats debug texts for the two kinds of pool information and for the variant that holds either
 * one. Helpers render pairs and addresses, and `SpotDataSource::debug_text` prefixes the held
 * alternative's text with its name.
 */
#include "ombrelix/simulator/spot/spot_data_source.hpp"

#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/simulator/float_texts.hpp"

namespace ombrelix::simulator {
namespace {

template <class T>
std::string pair_debug(const core::Pair<T>& pair) {
    // Both elements are formatted with fmt's default formatting for `T`.
    return fmt::format("Pair({}, {})", pair.first, pair.second);
}

// The address is printed through `lower_hex`.
std::string address_debug(const core::EthAddr& address) { return "EthAddr(" + address.lower_hex() + ")"; }

}  // namespace

std::string HistoricalPoolInfo::debug_text() const {
    // Doubled braces are fmt's escape for literal braces. `calibration_param` is written as MaxTvl
    // without reading the field, since that is the enum's only value.
    return fmt::format(
        "HistoricalPoolInfo {{ tokens: {}, token_addresses: Pair({}, {}), token_decimals: {}, pool_address: {}, "
        "fee_tier: UniswapV3FeeTier({}), tvl: {}, calibration_param: MaxTvl, reversed: {} }}",
        tokens.debug_text(), address_debug(token_addresses.first), address_debug(token_addresses.second),
        pair_debug(token_decimals), pool_address.debug_text(), fee_tier, debug_f64(tvl), reversed);
}

std::string CustomPoolInfo::debug_text() const {
    return "CustomPoolInfo { tokens: " + tokens.debug_text() + ", tokens_decimals: " + pair_debug(tokens_decimals) +
           " }";
}

std::string SpotDataSource::debug_text() const {
    // One branch per alternative, so the prefix names which kind of source is held.
    return std::visit(Overloaded{
                          [](const HistoricalPoolInfo& p) { return "Historical(" + p.debug_text() + ")"; },
                          [](const CustomPoolInfo& p) { return "Custom(" + p.debug_text() + ")"; },
                      },
                      *this);
}

}  // namespace ombrelix::simulator
