#pragma once
// A pool action read from a free-form payload (a generic payload's {"name": ..., "args": ...}): first as a
// raw action, then as a user-level one. When neither reads, the only error is "data did not match any
// variant of untagged enum UserOrRaw".
#include <variant>

#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"

namespace ombrelix::uniswap_v3 {

struct UserOrRaw : std::variant<RawUniswapV3Action, PyUniswapV3Action> {
    using variant::variant;

    friend bool operator==(const UserOrRaw& a, const UserOrRaw& b) {
        return static_cast<const variant&>(a) == static_cast<const variant&>(b);
    }
};

const record::EnumDesc& describe(record::Tag<UserOrRaw>);

}  // namespace ombrelix::uniswap_v3
