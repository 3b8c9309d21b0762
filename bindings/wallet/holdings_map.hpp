#pragma once
// HoldingsMap: a read-only mapping view of one wallet's holdings (token symbol text to an int of smallest
// units). It keeps the Python wallet object and reads its current holdings at every call; it is bound to the
// thread that made it. Iterating it walks a copy of the symbols taken when the iteration began.
#include <cstddef>
#include <string>
#include <vector>

#include "bindings/py/classes.hpp"

namespace ombrelix::bindings {

struct HoldingsMap {
    py::Ref wallet;  // a Wallet object
};

struct HoldingsMapIterator {
    std::vector<std::string> symbols;
    std::size_t position = 0;
};

// The attribute Wallet.holdings: a new map over the wallet object on every read, without reading the wallet.
PyGetSetDef holdings_attribute();

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::HoldingsMap>();
template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::HoldingsMapIterator>();
