/*
 * Backs the Python UniswapV3PoolSlot0Data class. from_row copies one slot0 row and turns its
 * timestamp into Unix seconds. The frozen class exposes the four fields as getters, plus a to_dict
 * method and one text shared by repr and str. The square-root price keeps its wide native type and
 * becomes a Python int only when read.
 */
#include "bindings/dalvorin/py_uniswap_v3_pool_slot0_data.hpp"

#include <fmt/format.h>

#include "bindings/docstrings.hpp"
#include "ombrelix/data/columns/column_values.hpp"

namespace ombrelix::bindings {

PyUniswapV3PoolSlot0Data PyUniswapV3PoolSlot0Data::from_row(const data::UniswapV3PoolSlot0Data& row) {
    // The timestamp is stored as whole Unix seconds through unix_seconds, so the getter returns an
    // int, not a datetime.
    return {data::unix_seconds(row.timestamp), row.block_number, row.tick, row.sqrt_price_ratio_x96};
}

namespace {

using T = PyUniswapV3PoolSlot0Data;

std::int64_t timestamp(const T& s) { return s.timestamp; }
std::uint64_t block_number(const T& s) { return s.block_number; }
std::int32_t tick(const T& s) { return s.tick; }
// Through its decimal digits: exact at any size.
py::Ref sqrt_price_ratio_x96(const T& s) {
    return py::Ref::check(PyLong_FromString(s.sqrt_price_ratio_x96.to_string().c_str(), nullptr, 10));
}

// The price goes through the same getter, so the attribute and the dict give equal Python ints.
py::Ref to_dict(const T& s) {
    return py::to_py_dict(std::vector<std::pair<const char*, py::Ref>>{
        {"timestamp", py::to_py(s.timestamp)},
        {"block_number", py::to_py(s.block_number)},
        {"tick", py::to_py(s.tick)},
        {"sqrt_price_ratio_x96", sqrt_price_ratio_x96(s)},
    });
}

// The timestamp prints as seconds and the price as its full decimal text; e.g. a price of 2^96
// prints all 29 digits.
std::string text(const T& s) {
    return fmt::format("UniswapV3PoolSlot0Data(timestamp={}, block_number={}, tick={}, sqrt_price_ratio_x96={})",
                       s.timestamp, s.block_number, s.tick, s.sqrt_price_ratio_x96.to_string());
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyUniswapV3PoolSlot0Data>() {
    using namespace bindings;
    ClassDef def;
    def.name = "UniswapV3PoolSlot0Data";
    def.module = "ombrelix";
    def.native_path = "ombrelix::dalvorin::UniswapV3PoolSlot0Data";
    def.frozen = true;
    namespace doc = docs::UniswapV3PoolSlot0Data;
    def.getset = {documented_getter<&timestamp>(doc::timestamp), documented_getter<&block_number>(doc::block_number),
                  documented_getter<&tick>(doc::tick),
                  documented_getter<&sqrt_price_ratio_x96>(doc::sqrt_price_ratio_x96)};
    def.methods = {documented_method<&to_dict>(docs::UniswapV3PoolSlot0Data::to_dict)};
    def.slots = {unary_slot<&text>(Py_tp_repr), unary_slot<&text>(Py_tp_str)};
    return def;
}

}  // namespace ombrelix::py
