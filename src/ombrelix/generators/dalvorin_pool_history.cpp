/*
 * Adapts the data library's client and the async runtime to the pool factory's history interface:
 * load hands off to the data library's historical pool loader, and replay_generator builds the
 * replay generator.
 */
#include "ombrelix/generators/dalvorin_pool_history.hpp"

#include "ombrelix/data/pool_initial_state.hpp"
#include "ombrelix/generators/dalvorin_historical_generator.hpp"

namespace ombrelix::generators {

Result<protocols::LoadedPoolData, Error> DalvorinPoolHistory::load(const core::EthAddr& address, std::uint64_t block) {
    return data::load_historical_pool(*client_, *runtime_, address, block);
}

Result<std::unique_ptr<simulator::TxGenerator>, Error> DalvorinPoolHistory::replay_generator(
    const core::IdentifierOrAddr& name, const core::EthAddr& address, const simulator::SimulationTime& time) {
    auto generator = DalvorinHistoricalGenerator::create(name, address, time, runtime_, client_);
    // The generator's SimulatorError is turned into a plain Error through into_error, which is
    // what the factory's interface returns.
    if (!generator) return err(std::move(generator).error().into_error());
    return std::unique_ptr<simulator::TxGenerator>(std::move(generator).value());
}

}  // namespace ombrelix::generators
