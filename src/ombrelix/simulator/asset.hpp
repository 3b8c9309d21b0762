#pragma once
// A token or pool contract named by its address, as errors about it show it.
#include <string>

#include "ombrelix/core/eth_addr.hpp"

namespace ombrelix::simulator {

struct Asset {
    core::EthAddr address;

    // Asset { address: 0x... }, lower case.
    std::string debug_text() const { return "Asset { address: " + address.lower_hex() + " }"; }

    friend bool operator==(const Asset&, const Asset&) = default;
};

}  // namespace ombrelix::simulator
