/*
 * Dispatches each query of a BlockProvider to the provider it holds: the fetched historical blocks
 * or the synthetic ones.
 */
#include "ombrelix/simulator/block_provider.hpp"

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::simulator {

Result<record::UtcDateTime, SimulatorError> BlockProvider::timestamp(std::uint64_t block) const {
    // Both alternatives have a timestamp(block) member, so one generic lambda serves both.
    return std::visit([block](const auto& provider) { return provider.timestamp(block); }, *this);
}

Result<std::uint64_t, SimulatorError> BlockProvider::block_at(const record::UtcDateTime& time) const {
    return std::visit(Overloaded{
                          [&](const DalvorinBlockProvider& p) { return p.block_at(time); },
                          [&](const SimulationBlockProvider&) -> Result<std::uint64_t, SimulatorError> {
                              // The synthetic provider's block_at is static, so it is called
                              // without the held instance.
                              return SimulationBlockProvider::block_at(time);
                          },
                      },
                      *this);
}

std::uint64_t BlockProvider::first_block() const {
    const auto* historical = std::get_if<DalvorinBlockProvider>(this);
    return historical ? historical->first_block() : 0;
}

record::UtcDateTime BlockProvider::first_timestamp() const {
    const auto* historical = std::get_if<DalvorinBlockProvider>(this);
    return historical ? historical->first_timestamp() : kSyntheticGenesisTime;
}

std::string BlockProvider::debug_text() const {
    // Each alternative's own debug text is wrapped in its variant name, the same names the stored
    // form uses as keys.
    return std::visit(Overloaded{
                          [](const DalvorinBlockProvider& p) { return "Dalvorin(" + p.debug_text() + ")"; },
                          [](const SimulationBlockProvider& p) { return "Simulation(" + p.debug_text() + ")"; },
                      },
                      *this);
}

}  // namespace ombrelix::simulator
