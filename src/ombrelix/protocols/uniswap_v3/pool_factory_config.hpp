#pragma once
// What the native pool factory is told to build: per pool, a custom start computed from market values or
// the address of a real pool whose state at the run's start is loaded; for a back-test, the real pools to
// replay. Plain values here; the configuration readers and their checks fill them in.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/protocols/uniswap_v3/transaction_generation.hpp"

namespace ombrelix::protocols {

// The token in which an initial balance is given.
enum class BalanceUnit : std::uint8_t { Token0, Token1 };

struct UniswapV3InitialBalance {
    num::Decimal amount;
    BalanceUnit unit = BalanceUnit::Token0;
};

struct UniswapV3CustomState {
    core::TokenSymbol symbol_token0;
    core::TokenSymbol symbol_token1;
    num::Decimal fee_tier;  // a fraction: 0.0005 for a fee of 500 pips
    UniswapV3InitialBalance initial_balance;
    // With both given, the tokens are not looked up (a simulation without network).
    std::optional<std::uint8_t> decimals0;
    std::optional<std::uint8_t> decimals1;
};

struct UniswapV3HistoricalState {
    core::EthAddr address;  // the real pool
};

// One pool of a list: its name (the protocol's id) beside the keys of its start.
template <class T>
struct Pool {
    core::IdentifierOrAddr pool_name;
    T state;
};

template <class T>
struct Pools {
    std::vector<Pool<T>> pools;
};

struct Uniswapv3InitialState {
    std::optional<Pools<UniswapV3CustomState>> custom_state;
    std::optional<Pools<UniswapV3HistoricalState>> historical_state;
};

// A simulation's pools, and per pool the random transactions of simulated users (read and checked; the
// factory builds no generator from them).
struct UniswapV3Protocol {
    Uniswapv3InitialState initial_state;
    std::optional<Pools<TransactionGeneration>> random_generation_params;
};

// The start of one pool built on its own (the Python factory's `build`).
struct InitialState : std::variant<UniswapV3CustomState, UniswapV3HistoricalState> {
    using variant::variant;
};

// A simulation's description, or a back-test's.
template <class S, class B>
struct SimulationOrBacktest : std::variant<S, B> {
    using std::variant<S, B>::variant;
};

// The factory's configuration: custom and historical pools to simulate, or real pools to replay.
using UniswapV3FactoryConfig = SimulationOrBacktest<UniswapV3Protocol, Pools<UniswapV3HistoricalState>>;

// The native factory behind every Python UniswapV3NativeFactory.
struct UniswapV3Factory {
    std::string_view id = "uniswap_v3";

    // UniswapV3Factory { id: "uniswap_v3" }.
    std::string debug_text() const;
};

}  // namespace ombrelix::protocols
