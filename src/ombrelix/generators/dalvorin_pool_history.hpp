#pragma once
// Historical pools over the data library: a real pool's state at a block (its information, slot0 and
// liquidity positions) and the generator that replays its recorded calls, both loaded on the simulator's
// async runtime while the calling thread waits. What the pool factory uses for back-tests and historical
// starts when the process has a data-library client.
#include <cstdint>
#include <memory>

#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_assembly.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::generators {

class DalvorinPoolHistory final : public protocols::PoolHistory {
public:
    DalvorinPoolHistory(data::SharedDalvorinClient client, std::shared_ptr<util::AsyncRuntime> runtime)
        : client_(std::move(client)), runtime_(std::move(runtime)) {}

    Result<protocols::LoadedPoolData, Error> load(const core::EthAddr& address, std::uint64_t block) override;
    // The replay generator "backtest_<name>" with its first chunk of calls loaded.
    Result<std::unique_ptr<simulator::TxGenerator>, Error> replay_generator(
        const core::IdentifierOrAddr& name, const core::EthAddr& address,
        const simulator::SimulationTime& time) override;

private:
    data::SharedDalvorinClient client_;
    std::shared_ptr<util::AsyncRuntime> runtime_;
};

}  // namespace ombrelix::generators
