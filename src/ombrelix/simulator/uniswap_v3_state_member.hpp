#pragma once
// The native pool's state as a member of the protocol-state family, under the tag "UniswapV3State" (include
// this header wherever the pool state is boxed as a ProtocolState).
#include <string_view>

#include "ombrelix/simulator/type_tag.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_form.hpp"

namespace ombrelix::simulator {

template <>
inline constexpr std::string_view type_tag_of<uniswap_v3::UniswapV3State> = "UniswapV3State";

}  // namespace ombrelix::simulator
