#pragma once
// The Python class UniswapV3NativeFactory (ombrelix.implementations): native Uniswap V3 pools built from a
// script's description, handed back as ProtocolAdapter objects with the generators that come with them.
#include "bindings/py/classes.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config.hpp"

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::protocols::UniswapV3Factory>();
