#pragma once
// The reference pool scenarios (pool_scenarios.jsonl.gz) and what their replays share: the pool each
// starts from, the operations' arguments and results, and the comparison with the chain's state after
// each operation. One owner holds every position of a scenario.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/num/int.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::oracle {

// Replays every scenario with `replay` (the first problem it finds, or none), failing the test with the
// first ten problems.
void check_every_scenario(const std::function<std::optional<std::string>(const nlohmann::json&)>& replay);

// A freshly initialized pool at the scenario's price, its first observation at the start time.
uniswap_v3::UniswapV3State initialized_pool(const nlohmann::json& scenario);
uniswap_v3::TickRange range_of(const nlohmann::json& args);
// The operation's result as decimal texts.
std::vector<std::string> expected_result(const nlohmann::json& op);
// "op <index> <the op's JSON, shortened>": where a problem was found.
std::string op_place(int index, const nlohmann::json& op);

// What the native protocol did to a position that the chain never does: refreshes of its fees (the
// zero-liquidity burn after a swap), each rounding them down once, and so collects that paid out what
// the chain still keeps in its fee growth (ours less the chain's, per token, summed).
struct NativeRefreshes {
    std::uint64_t count = 0;
    core::Pair<num::I256> collected_beyond_chain;
};
using Refreshes = std::map<uniswap_v3::TickRange, NativeRefreshes>;

// True when the op is a pool action the native protocol executes: every mint, burn, swap and collect but
// those it does not offer or treats as a successful no-op (a burn refused with "NP", a swap refused without
// a reason). The others a replay applies to the state directly or leaves out.
bool is_native_action(const nlohmann::json& op);
// True when a result of the pool action reaches 2^95: its owner holds 2^95 of each token before each
// operation, and a wallet's balance cannot hold twice that, so a replay ends before it.
bool beyond_a_wallet(const nlohmann::json& op);
// The first problem with what the native protocol did executing the op's action, or none. Where the chain
// reverted, the action must have failed with the chain's reason (the last message of `failure`, the
// failure's whole chain) and left the pool as it was (`before`, `after`). Else it must have succeeded and
// moved the chain's amounts in the owner's wallet (`moves`, what it credited as decimal texts; negative:
// took): a mint and a swap take what the chain was paid, a swap and a collect credit what it paid out, a
// burn moves nothing. A swap's refreshes of the owner's positions are counted in `refreshes`, and what a
// collect credited beyond the chain's is booked there to its position.
std::optional<std::string> action_problem(const std::string& where, const nlohmann::json& op,
                                          const std::optional<std::string>& failure,
                                          const uniswap_v3::UniswapV3State& before,
                                          const uniswap_v3::UniswapV3State& after, const core::EthAddr& owner,
                                          const std::vector<std::string>& moves, Refreshes& refreshes);

// The differences between the chain's state and ours, one line each. The oracle observation, the slot0
// observation fields and the ticks' oracle accumulators are not compared: the native oracle stores the
// refreshed newest observation and never grows.
// With `refreshes`, a position is compared by its liquidity and by what it paid and owes: its tokens owed
// settled at today's fee growth inside the range, plus what ours collected beyond the chain. Ours may fall
// short of the chain's by one unit per refresh of the position.
std::vector<std::string> state_differences(const nlohmann::json& chain, const uniswap_v3::UniswapV3State& s,
                                           const core::EthAddr& owner, const Refreshes* refreshes = nullptr);
// The differences after `where`, one line each, or none when the states agree.
std::optional<std::string> state_problem(const std::string& where, const nlohmann::json& chain,
                                         const uniswap_v3::UniswapV3State& s, const core::EthAddr& owner,
                                         const Refreshes* refreshes = nullptr);

}  // namespace ombrelix::oracle
