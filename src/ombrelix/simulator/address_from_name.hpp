#pragma once
// The fixed address of a named participant: the same name gives the same address in every run and on
// every machine. Only the first 32 bytes of the name count, so longer names sharing them collide.
#include <string_view>

#include "ombrelix/core/eth_addr.hpp"

namespace ombrelix::simulator {

core::EthAddr address_from_name(std::string_view name);

}  // namespace ombrelix::simulator
