/*
 * Resolves a user-level tick range into a pair of ticks and describes its two readings for the
 * record layer. decimal_price_to_tick returns given ticks directly and converts each price bound
 * separately through tick_of_decimal_price with the pool's tick spacing. debug_text prints either
 * alternative. describe registers Tick, whose PrefixTick fields are flattened into the argument
 * map, ahead of Price in the untagged enum.
 */
#include "ombrelix/uniswap_v3/actions/user_ticks.hpp"

#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/uniswap_v3/actions/debug_fields.hpp"
#include "ombrelix/uniswap_v3/actions/price_to_tick.hpp"

namespace ombrelix::uniswap_v3 {

std::string PyUniswapV3Ticks::debug_text() const {
    return std::visit(Overloaded{
                          [](const ticks::Tick& t) { return fmt::format("Tick {{ tick: {} }}", t.tick.debug_text()); },
                          [](const ticks::Price& p) {
                              return detail::debug_two_fields("Price", "price_lower", p.price_lower, "price_upper",
                                                              p.price_upper);
                          },
                      },
                      *this);
}

Result<std::pair<std::int32_t, std::int32_t>, ActionError> decimal_price_to_tick(const PyUniswapV3Ticks& range,
                                                                                 std::uint8_t decimals0,
                                                                                 std::uint8_t decimals1,
                                                                                 std::int32_t tick_spacing) {
    if (const auto* given = std::get_if<ticks::Tick>(&range))
        return std::pair{given->tick.tick_lower, given->tick.tick_upper};
    // Only Price remains once Tick has returned above, so std::get cannot fail.
    const auto& prices = std::get<ticks::Price>(range);
    // The lower bound is converted first, so its error is the one reported. Each bound is
    // converted on its own, so a price_lower above price_upper yields a reversed pair.
    const std::int32_t lower =
        OMBRELIX_TRY(tick_of_decimal_price(prices.price_lower.value, decimals0, decimals1, tick_spacing));
    const std::int32_t upper =
        OMBRELIX_TRY(tick_of_decimal_price(prices.price_upper.value, decimals0, decimals1, tick_spacing));
    return std::pair{lower, upper};
}

namespace ticks {
const record::RecordDesc& describe(record::Tag<Tick>) {
    // flatten places PrefixTick's own keys directly among the arguments instead of under a "tick"
    // key.
    static const auto desc = record::RecordBuilder<ticks::Tick>("Tick").flatten(&ticks::Tick::tick).build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Price>) {
    static const auto desc = record::RecordBuilder<ticks::Price>("Price")
                                 .field("price_lower", &ticks::Price::price_lower)
                                 .field("price_upper", &ticks::Price::price_upper)
                                 .build();
    return desc;
}
}  // namespace ticks

const record::EnumDesc& describe(record::Tag<PyUniswapV3Ticks>) {
    // Tick is listed first, so when both tick keys and price keys are present the ticks win.
    static const auto desc = record::EnumBuilder<PyUniswapV3Ticks>("PyUniswapV3Ticks")
                                 .untagged()
                                 .struct_variant<ticks::Tick>("Tick")
                                 .struct_variant<ticks::Price>("Price")
                                 .build();
    return desc;
}

}  // namespace ombrelix::uniswap_v3
