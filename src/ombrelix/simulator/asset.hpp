#pragma once
// A token or pool contract named by its address, as errors about it show it.
#include <string>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/eth_addr.hpp"

namespace ombrelix::simulator {

struct Asset {
    core::EthAddr address;

    // Asset { address: 0x... }, lower case.
    std::string debug_text() const { return core::debug_string(*this); }
    void write_debug(core::DebugFormatter& f) const {
        f.record("Asset").field("address", core::DebugRaw{address.lower_hex()}).finish();
    }

    friend bool operator==(const Asset&, const Asset&) = default;
};

}  // namespace ombrelix::simulator
