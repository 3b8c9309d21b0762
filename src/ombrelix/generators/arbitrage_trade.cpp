#include "ombrelix/generators/arbitrage_trade.hpp"

#include "ombrelix/num/decimal_math.hpp"
#include "ombrelix/num/int.hpp"
#include "ombrelix/num/uint.hpp"

namespace ombrelix::generators {
namespace {

using num::Decimal;

// 1 ± fee / 10^6 through the double, whose representation error the decimal conversion drops.
Decimal band_edge(std::uint32_t fee_tier, int side) {
    return Decimal::from_f64(1.0 + side * (static_cast<double>(fee_tier) / 1000000.0));
}

// Both edges of a fee tier's band, kept for the last tier asked on this thread: an arbitrager asks for the same
// tiers at every block.
struct Band {
    std::uint32_t fee_tier;
    Decimal lower;
    Decimal upper;
};
const Band& band_of(std::uint32_t fee_tier) {
    thread_local Band band{0, band_edge(0, -1), band_edge(0, 1)};
    if (band.fee_tier != fee_tier) band = Band{fee_tier, band_edge(fee_tier, -1), band_edge(fee_tier, 1)};
    return band;
}

// √a − √b, or 1/√a − 1/√b when `inverse`; none when a root or a division fails.
std::optional<Decimal> root_difference(const Decimal& a, const Decimal& b, bool inverse) {
    std::optional<Decimal> root_a = num::sqrt(a);
    std::optional<Decimal> root_b = num::sqrt(b);
    if (!root_a || !root_b) return std::nullopt;
    if (inverse) {
        const Decimal one = Decimal::from_f64(1.0);
        root_a = one.checked_div(*root_a);
        root_b = one.checked_div(*root_b);
        if (!root_a || !root_b) return std::nullopt;
    }
    return root_a->checked_sub(*root_b);
}

// value × 10^exponent for a signed exponent (a negative one divides).
std::optional<Decimal> times_power_of_ten(const Decimal& value, int exponent) {
    const std::optional<Decimal> power =
        Decimal::pow10(static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent));
    if (!power) return std::nullopt;
    return exponent < 0 ? value.checked_div(*power) : value.checked_mul(*power);
}

// floor(m × 2^96 / 10^s) of the square-root price's mantissa and scale.
Result<num::U160, std::string> sqrt_price_x96(const Decimal& sqrt_price) {
    const num::U256 mantissa = num::U256::from_u128(sqrt_price.mantissa());
    const num::U256 limit = (mantissa << 96) / num::U256::power_of_ten(sqrt_price.scale());
    auto narrowed = limit.narrow<160>();
    if (!narrowed.ok()) return err(std::string("Value too large for this Uint"));
    return *narrowed;
}

// amount × 10^decimals, truncated toward zero, as a signed 256-bit integer.
std::optional<num::I256> amount_specified(const Decimal& amount, std::uint8_t decimals) {
    const std::optional<Decimal> scaled = times_power_of_ten(amount, decimals);
    if (!scaled || scaled->is_nan()) return std::nullopt;
    const Decimal whole = scaled->rescaled(0);
    const num::I256 magnitude = num::I256::from_bits(num::U256::from_u128(whole.mantissa()));  // below 2^96
    return whole.is_sign_negative() ? -magnitude : magnitude;
}

}  // namespace

std::optional<ArbitrageTrade> arbitrage_trade(const std::optional<Decimal>& dex_spot,
                                              const std::optional<Decimal>& market_spot,
                                              const std::optional<Decimal>& liquidity, std::uint32_t fee_tier) {
    if (!dex_spot || !market_spot || !liquidity) return std::nullopt;
    const std::optional<Decimal> ratio = dex_spot->checked_div(*market_spot);
    if (!ratio || !(*liquidity > Decimal())) return std::nullopt;
    bool zero_for_one = false;
    const Band& band = band_of(fee_tier);
    if (*ratio > band.upper) {
        zero_for_one = true;  // the pool is dear: token0 in pushes its price down
    } else if (!(*ratio < band.lower)) {
        return std::nullopt;
    }
    std::optional<Decimal> amount;
    if (const auto difference = root_difference(*market_spot, *dex_spot, zero_for_one)) {
        amount = liquidity->checked_mul(*difference);
    }
    return ArbitrageTrade{zero_for_one, amount};
}

Result<uniswap_v3::RawUniswapV3Action, std::string> price_limit(const Decimal& amount, bool zero_for_one,
                                                                std::uint8_t decimals0, std::uint8_t decimals1,
                                                                const Decimal& market_spot) {
    const int exponent = static_cast<int>(decimals1) - static_cast<int>(decimals0);
    const std::optional<Decimal> raw_price = times_power_of_ten(market_spot, exponent);
    if (!raw_price || raw_price->is_nan()) {
        return err("the raw price " + market_spot.to_string() + " × 10^" + std::to_string(exponent) +
                   " is beyond the decimal range");
    }
    const std::optional<Decimal> sqrt_price = num::sqrt(*raw_price);
    if (!sqrt_price) return err(std::string("sqrt of positive value"));
    const num::U160 limit = OMBRELIX_TRY(sqrt_price_x96(*sqrt_price));
    const std::optional<num::I256> specified = amount_specified(amount, zero_for_one ? decimals0 : decimals1);
    if (!specified) return err("the amount " + amount.to_string() + " in smallest units is beyond the decimal range");
    return uniswap_v3::RawUniswapV3Action(
        uniswap_v3::RawSwap{std::nullopt, zero_for_one, {*specified}, uniswap_v3::SimUint160Config{limit}});
}

}  // namespace ombrelix::generators
