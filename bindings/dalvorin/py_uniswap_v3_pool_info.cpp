/*
 * Backs the Python UniswapV3PoolInfo class. from_row turns token addresses into lowercase hex text
 * and missing symbols into "", and keeps only the block number's value. It also turns the fee tier
 * into a num::Decimal through fee_tier_decimal. The getters build Python values on each access:
 * the creation time through provider_datetime, which may warn on a leap second, and the fee as a
 * Python Decimal made from its text. to_dict reuses those two getters, and repr and str share one
 * format.
 */
#include "bindings/dalvorin/py_uniswap_v3_pool_info.hpp"

#include <fmt/format.h>

#include "bindings/dalvorin/provider_datetime.hpp"
#include "bindings/docstrings.hpp"
#include "ombrelix/data/columns/column_values.hpp"

namespace ombrelix::bindings {

PyUniswapV3PoolInfo PyUniswapV3PoolInfo::from_row(data::UniswapV3PoolInfo row) {
    // This is aggregate initialization, so the order must match the struct's field order.
    return {row.token0.lower_hex(),
            row.token1.lower_hex(),
            std::move(row.token0_symbol).value_or(""),
            std::move(row.token1_symbol).value_or(""),
            row.token0_decimals,
            row.token1_decimals,
            row.created_at_timestamp,
            row.created_at_block.value,
            data::fee_tier_decimal(row.fee_tier),
            row.tick_spacing};
}

namespace {

using T = PyUniswapV3PoolInfo;

std::string token0(const T& p) { return p.token0; }
std::string token1(const T& p) { return p.token1; }
std::string token0_symbol(const T& p) { return p.token0_symbol; }
std::string token1_symbol(const T& p) { return p.token1_symbol; }
int token0_decimals(const T& p) { return p.token0_decimals; }
int token1_decimals(const T& p) { return p.token1_decimals; }
// Built anew on each access, so a leap-second time warns every time it is read.
py::Ref created_at_timestamp(const T& p) { return provider_datetime(p.created_at_timestamp); }
std::uint64_t created_at_block(const T& p) { return p.created_at_block; }
// Passing through text gives the Python Decimal the exact digits of num::Decimal, with no float
// rounding.
py::Ref fee_tier(const T& p) { return py::make_decimal(p.fee_tier.to_string()); }
std::int64_t tick_spacing(const T& p) { return p.tick_spacing; }

// Every field but the creation block.
py::Ref to_dict(const T& p) {
    // created_at_timestamp and fee_tier reuse the getters, so the dict holds the same datetime and
    // Decimal types that attribute access gives.
    return py::to_py_dict(std::vector<std::pair<const char*, py::Ref>>{
        {"token0", py::to_py(p.token0)},
        {"token1", py::to_py(p.token1)},
        {"token0_symbol", py::to_py(p.token0_symbol)},
        {"token1_symbol", py::to_py(p.token1_symbol)},
        {"token0_decimals", py::to_py(p.token0_decimals)},
        {"token1_decimals", py::to_py(p.token1_decimals)},
        {"created_at_timestamp", created_at_timestamp(p)},
        {"fee_tier", fee_tier(p)},
        {"tick_spacing", py::to_py(p.tick_spacing)},
    });
}

// token1_symbol stands without quotes, unlike token0_symbol.
std::string text(const T& p) {
    // The time is written through format_utc_text rather than converted to a Python datetime.
    return fmt::format(
        "UniswapV3PoolInfo(token0='{}', token1='{}', token0_symbol='{}', token1_symbol={}, token0_decimals={}, "
        "token1_decimals={}, created_at_timestamp={}, fee_tier={}, tick_spacing={})",
        p.token0, p.token1, p.token0_symbol, p.token1_symbol, p.token0_decimals, p.token1_decimals,
        record::format_utc_text(p.created_at_timestamp), p.fee_tier.to_string(), p.tick_spacing);
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyUniswapV3PoolInfo>() {
    using namespace bindings;
    ClassDef def;
    def.name = "UniswapV3PoolInfo";
    def.module = "ombrelix";
    def.native_path = "ombrelix::dalvorin::UniswapV3PoolInfo";
    def.frozen = true;
    namespace doc = docs::UniswapV3PoolInfo;
    // Ten getters, one per field, so created_at_block can be read here even though to_dict leaves
    // it out.
    def.getset = {documented_getter<&token0>(doc::token0),
                  documented_getter<&token1>(doc::token1),
                  documented_getter<&token0_symbol>(doc::token0_symbol),
                  documented_getter<&token1_symbol>(doc::token1_symbol),
                  documented_getter<&token0_decimals>(doc::token0_decimals),
                  documented_getter<&token1_decimals>(doc::token1_decimals),
                  documented_getter<&created_at_timestamp>(doc::created_at_timestamp),
                  documented_getter<&created_at_block>(doc::created_at_block),
                  documented_getter<&fee_tier>(doc::fee_tier),
                  documented_getter<&tick_spacing>(doc::tick_spacing)};
    def.methods = {documented_method<&to_dict>(docs::UniswapV3PoolInfo::to_dict)};
    def.slots = {unary_slot<&text>(Py_tp_repr), unary_slot<&text>(Py_tp_str)};
    return def;
}

}  // namespace ombrelix::py
