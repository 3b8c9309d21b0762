#pragma once
// TokenInfo (module "ombrelix", made only by token_info): a token row reshaped for Python, address as text
// and missing texts as "".
#include <cstdint>
#include <string>

#include "bindings/py/classes.hpp"
#include "ombrelix/data/rows/token_info.hpp"

namespace ombrelix::bindings {

struct PyTokenInfo {
    std::string address;
    std::string name;
    std::string symbol;
    std::uint8_t decimals = 0;
    bool verified = false;

    static PyTokenInfo from_row(data::TokenInfo row);
};

}  // namespace ombrelix::bindings

namespace ombrelix::py {
template <>
ClassDef class_def<bindings::PyTokenInfo>();
}  // namespace ombrelix::py
