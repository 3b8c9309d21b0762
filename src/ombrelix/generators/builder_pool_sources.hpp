#pragma once
// What the pool factory borrows from a shared-state builder: its spot-oracle builder and runtime, and the
// data library's own services: the token lookup and, when the process has a data-library client (the one the
// builder holds as the engine's `DataLibraryClient`), the history of real pools over that client as its own
// type (without one, historical pools fail "Dalvorin client is unavailable"). Every caller of the factory that
// holds a shared-state builder takes its sources from here.
#include <optional>

#include "ombrelix/data/wallet_token_lookup.hpp"
#include "ombrelix/generators/dalvorin_pool_history.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"

namespace ombrelix::generators {

// Holds what its sources point to, so it is neither copied nor moved; `builder` must outlive it.
class BuilderPoolSources {
public:
    explicit BuilderPoolSources(const simulator::SharedStateBuilder& builder);
    BuilderPoolSources(const BuilderPoolSources&) = delete;
    BuilderPoolSources& operator=(const BuilderPoolSources&) = delete;

    protocols::PoolFactorySources& sources() { return sources_; }

private:
    data::WalletTokenLookup tokens_;
    std::optional<DalvorinPoolHistory> history_;
    protocols::PoolFactorySources sources_;
};

}  // namespace ombrelix::generators
