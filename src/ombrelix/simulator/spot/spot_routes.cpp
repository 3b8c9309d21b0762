/*
 * Checks that a spot oracle's pairs form one tree over its tokens and, when they do, builds the
 * token chain that carries a price between every two unlinked tokens. Union-find rejects the first
 * edge that closes a cycle and then checks that every token shares one root. A depth-first walk
 * from each destination token gives parent links, and each route follows them.
 */
#include "ombrelix/simulator/spot/spot_routes.hpp"

#include <algorithm>
#include <numeric>

namespace ombrelix::simulator {
namespace {

// This is a binary search, so `tokens` must be sorted and the token must be among them for the
// index to name it.
std::size_t index_of(std::span<const core::TokenSymbol> tokens, const core::TokenSymbol& token) {
    return static_cast<std::size_t>(std::lower_bound(tokens.begin(), tokens.end(), token) - tokens.begin());
}

struct DisjointSets {
    std::vector<std::size_t> parent;
    explicit DisjointSets(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    std::size_t root(std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    // False when a and b were joined already: the edge closes a cycle.
    bool join(std::size_t a, std::size_t b) {
        a = root(a);
        b = root(b);
        if (a == b) return false;
        parent[a] = b;
        return true;
    }
};

// The tree's parent of every node when hung from `root`.
std::vector<std::size_t> parents_from(std::size_t root, const std::vector<std::vector<std::size_t>>& neighbours) {
    // neighbours.size() marks a node as not yet reached, because no real index equals it.
    std::vector<std::size_t> parent(neighbours.size(), neighbours.size());
    std::vector<std::size_t> stack{root};
    // The root is its own parent, so the route walk stops on it.
    parent[root] = root;
    while (!stack.empty()) {
        const std::size_t node = stack.back();
        stack.pop_back();
        for (std::size_t next : neighbours[node]) {
            if (parent[next] != neighbours.size()) continue;
            parent[next] = node;
            stack.push_back(next);
        }
    }
    return parent;
}

}  // namespace

std::optional<PairMap<std::vector<core::TokenSymbol>>> spot_routes(std::span<const core::TokenSymbol> tokens,
                                                                   std::span<const core::TokenSymbolPair> edges) {
    const std::size_t n = tokens.size();
    DisjointSets sets(n);
    std::vector<std::vector<std::size_t>> neighbours(n);
    std::vector<std::vector<bool>> linked(n, std::vector<bool>(n, false));
    for (const core::TokenSymbolPair& edge : edges) {
        const std::size_t a = index_of(tokens, edge.base());
        const std::size_t b = index_of(tokens, edge.quote());
        // Edges that join tokens already connected would give two routes between them, so the
        // whole graph is rejected.
        if (!sets.join(a, b)) return std::nullopt;
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
        linked[a][b] = linked[b][a] = true;
    }
    // Every token must share token 0's root. With zero or one token this loop is empty and the
    // result is an empty map.
    for (std::size_t i = 1; i < n; ++i) {
        if (sets.root(i) != sets.root(0)) return std::nullopt;
    }

    PairMap<std::vector<core::TokenSymbol>> routes;
    for (std::size_t to = 0; to < n; ++to) {
        // There is one walk per destination: parent[] then points each node one step closer to
        // `to`.
        const std::vector<std::size_t> parent = parents_from(to, neighbours);
        for (std::size_t from = 0; from < n; ++from) {
            // Pairs with their own edge in either direction get no route.
            if (from == to || linked[from][to]) continue;
            std::vector<core::TokenSymbol> route;
            // Example: with edges A-B and B-C, and C as the destination, parent[A] = B and
            // parent[B] = C, so the route from A is [A, B, C].
            for (std::size_t node = from; node != to; node = parent[node]) route.push_back(tokens[node]);
            route.push_back(tokens[to]);
            routes.emplace(core::TokenSymbolPair::of(tokens[from], tokens[to]).value(), std::move(route));
        }
    }
    return routes;
}

}  // namespace ombrelix::simulator
