#pragma once
// The graph of a spot oracle's registered pairs: tokens as nodes, each pair an undirected edge. Prices
// can be chained only when it is one tree (connected, no cycle): then every two tokens are joined by
// exactly one route.
#include <optional>
#include <span>
#include <vector>

#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/simulator/spot/spot_oracle.hpp"

namespace ombrelix::simulator {

// For every ordered pair of distinct `tokens` (sorted, unique) without an edge of its own in either
// direction, the route from its base to its quote; none when the edges do not form one tree over the
// tokens.
std::optional<PairMap<std::vector<core::TokenSymbol>>> spot_routes(std::span<const core::TokenSymbol> tokens,
                                                                   std::span<const core::TokenSymbolPair> edges);

}  // namespace ombrelix::simulator
