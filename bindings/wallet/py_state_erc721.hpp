#pragma once
// The Python class StateERC721: a position token's id with its pool's name, a plain pair for scripts.
#include <string>

#include "bindings/py/classes.hpp"

namespace ombrelix::bindings {

struct StateERC721 {
    std::string token_id;
    std::string pool_name;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::StateERC721>();
