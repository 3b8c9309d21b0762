#pragma once
// The Python class LPTokenUniv3: a wallet's Uniswap V3 position token, holding the engine's record by value.
// Wallet methods copy it in and out.
#include "bindings/py/classes.hpp"
#include "ombrelix/uniswap_v3/lp_token_univ3.hpp"

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::uniswap_v3::LPTokenUniv3>();
