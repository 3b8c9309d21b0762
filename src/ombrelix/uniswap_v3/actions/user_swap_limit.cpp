/*
 * Gives the user-level swap price limit its own record form and turns it into the raw swap's
 * optional square-root limit. record_read takes the argument map as a generic JSON value, chooses
 * the variant by which key is present, and reads that key's value in its own form. record_write
 * writes the same single key back, or an empty map for None. resolve_swap_price_limit passes a
 * square-root limit through unchanged, maps a price to the square-root ratio of its tick, and
 * gives no limit for None.
 */
#include "ombrelix/uniswap_v3/actions/user_swap_limit.hpp"

#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/record/forms.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/uniswap_v3/actions/price_to_tick.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// One value of the JSON object, read in its form; a failure becomes an error carrying its text.
template <class T>
Result<T, record::ReadError> read_limit_value(const record::Value& value) {
    // Only the error's text survives: a new ReadError is built from it, so the caller sees the
    // message without the original error object.
    auto read = record::from_value<T>(value, record::ValueFlavor::buffered(false));
    if (!read.ok()) return err(record::ReadError(read.error().text()));
    return std::move(read).value();
}

}  // namespace

std::string PyUniswapV3SwapLimit::debug_text() const {
    return std::visit(Overloaded{
                          [](const swap_limit::PriceLimit& l) {
                              return fmt::format("PriceLimit {{ price_limit: {} }}", l.price_limit.debug_string());
                          },
                          [](const swap_limit::SqrtPriceLimitX96& l) {
                              return fmt::format("SqrtPriceLimitX96 {{ sqrt_price_limit_x96: {} }}",
                                                 l.sqrt_price_limit_x96.debug_text());
                          },
                          [](const swap_limit::None&) { return std::string("None"); },
                      },
                      *this);
}

Result<std::optional<SimUint160Config>, ActionError> resolve_swap_price_limit(const PyUniswapV3SwapLimit& limit,
                                                                              std::int32_t tick_spacing,
                                                                              std::uint8_t decimals0,
                                                                              std::uint8_t decimals1) {
    // The given square-root limit is returned as is. It is not moved to the spacing grid, unlike a
    // price limit.
    if (const auto* given = std::get_if<swap_limit::SqrtPriceLimitX96>(&limit)) return {given->sqrt_price_limit_x96};
    const auto* price = std::get_if<swap_limit::PriceLimit>(&limit);
    // None becomes an empty optional, which leaves the raw swap without a limit.
    if (price == nullptr) return std::optional<SimUint160Config>();
    const std::int32_t tick =
        OMBRELIX_TRY(tick_of_decimal_price(price->price_limit.value, decimals0, decimals1, tick_spacing));
    // The tick lies within the pool's range: its square-root price exists.
    return {SimUint160Config{get_sqrt_ratio_at_tick(tick).value()}};
}

record::Status record_read(record::Reader& r, PyUniswapV3SwapLimit& out) {
    record::Value object;
    // The whole argument map is consumed as one value. Keys belonging to other parts of the action
    // are ignored here, because only two keys are looked up.
    OMBRELIX_TRY(record::JsonValueForm::read(r, object));
    // A key that is present but holds a value of the wrong form fails the read instead of falling
    // through to the next key.
    if (const record::Value* price = object.find("price_limit")) {
        out = swap_limit::PriceLimit{OMBRELIX_TRY(read_limit_value<num::AmountConfig>(*price))};
    } else if (const record::Value* sqrt_price = object.find("sqrt_price_limit_x96")) {
        out = swap_limit::SqrtPriceLimitX96{OMBRELIX_TRY(read_limit_value<SimUint160Config>(*sqrt_price))};
    } else {
        // Without either key the result is None, so a missing limit is never an error.
        out = swap_limit::None{};
    }
    return {};
}

void record_write(record::Writer& w, const PyUniswapV3SwapLimit& limit) {
    std::visit(Overloaded{
                   [&](const swap_limit::PriceLimit& l) {
                       // The entry count given to begin_map matches the single key-value pair
                       // written before end_map.
                       w.begin_map(1);
                       w.str("price_limit");
                       record::write(w, l.price_limit);
                       w.end_map();
                   },
                   [&](const swap_limit::SqrtPriceLimitX96& l) {
                       w.begin_map(1);
                       w.str("sqrt_price_limit_x96");
                       record::write(w, l.sqrt_price_limit_x96);
                       w.end_map();
                   },
                   [&](const swap_limit::None&) {
                       // An empty map reads back as None, because record_read finds neither key,
                       // so all three variants round-trip.
                       w.begin_map(0);
                       w.end_map();
                   },
               },
               limit);
}

}  // namespace ombrelix::uniswap_v3
