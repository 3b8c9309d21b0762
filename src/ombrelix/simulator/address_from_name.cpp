#include "ombrelix/simulator/address_from_name.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ombrelix/util/xoshiro256pp.hpp"

namespace ombrelix::simulator {

core::EthAddr address_from_name(std::string_view name) {
    // The name's bytes, cut or zero-padded to 32, seed the generator; each address byte is bits 32..39 of
    // one output.
    std::array<std::uint8_t, 32> seed{};
    const std::size_t used = std::min(name.size(), seed.size());
    std::copy_n(reinterpret_cast<const std::uint8_t*>(name.data()), used, seed.begin());
    auto rng = util::Xoshiro256PlusPlus::from_seed(seed);
    core::EthAddr address;
    for (auto& byte : address.bytes) byte = static_cast<std::uint8_t>(rng.next() >> 32);
    return address;
}

}  // namespace ombrelix::simulator
