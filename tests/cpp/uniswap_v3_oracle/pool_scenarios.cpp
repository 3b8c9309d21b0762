/*
 * Gives the scenario replays their shared checks: each line of the decompressed scenario file is
 * one JSON scenario, handed to a replay callback whose first problem is reported. A replay starts
 * from initialized_pool, checks each native action with action_problem, then compares the pool
 * with the chain's recorded state through state_problem. action_problem and state_differences
 * share a Refreshes map that the caller keeps across a scenario's operations: swaps add refresh
 * counts and collects add what they paid beyond the chain, per tick range. The settled-owed
 * comparison later allows for both.
 */
#include "pool_scenarios.hpp"

#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/math/full_math.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "oracle_files.hpp"

namespace ombrelix::oracle {

using nlohmann::json;
using uniswap_v3::Position;
using uniswap_v3::Tick;
using uniswap_v3::TickRange;
using uniswap_v3::UniswapV3State;

void check_every_scenario(const std::function<std::optional<std::string>(const json&)>& replay) {
    const std::string content = read_gzip_file("pool_scenarios.jsonl.gz");
    std::size_t start = 0;
    int scenarios = 0;
    int failures = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        // A last line without a trailing newline still ends at the content's end and is parsed.
        if (end == std::string::npos) end = content.size();
        // Empty lines between two newlines are skipped and not counted as scenarios.
        if (end > start) {
            const json scenario = json::parse(content.substr(start, end - start));
            ++scenarios;
            // ++failures runs only when a problem was found (&& short-circuits), so every failure
            // is counted but only the first ten are reported: 12 failures give 10 messages and
            // then failures == 12 fails the final check. Scenario numbers are 1-based.
            if (auto problem = replay(scenario); problem && ++failures <= 10) {
                ADD_FAILURE() << "scenario " << scenarios << " (fee " << scenario.at("fee") << "): " << *problem;
            }
        }
        // After a line without a newline, end + 1 passes the size and the loop ends.
        start = end + 1;
    }
    // Keeps an empty file from passing with no scenario checked.
    EXPECT_GT(scenarios, 0);
    EXPECT_EQ(failures, 0);
}

UniswapV3State initialized_pool(const json& scenario) {
    UniswapV3State state;
    state.slot0.sqrt_price_x96 = to_uint<160>(scenario.at("init_sqrt_price_x96"));
    // The tick is derived from the price with tick math rather than read from the scenario, so the
    // two always agree.
    state.slot0.tick = uniswap_v3::get_tick_at_sqrt_ratio(state.slot0.sqrt_price_x96).value();
    state.observations[0] =
        uniswap_v3::Observation{std::uint32_t(to_i64(scenario.at("start_timestamp"))), {}, {}, true};
    state.slot0.observation_cardinality = 1;
    state.slot0.observation_cardinality_next = 1;
    // The chain's unlocked flag is compared in state_differences, so the fresh pool must start
    // unlocked.
    state.slot0.unlocked = true;
    return state;
}

TickRange range_of(const json& args) {
    return {std::int32_t(to_i64(args.at("tick_lower"))), std::int32_t(to_i64(args.at("tick_upper")))};
}

std::vector<std::string> expected_result(const json& op) {
    std::vector<std::string> out;
    // Strings are kept as they are and other JSON values are dumped to text, so both compare
    // against to_string output.
    for (const json& v : op.at("result")) out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
    return out;
}

std::string op_place(int index, const json& op) {
    // substr with a length beyond the dump's size returns it whole, so only long operations are
    // cut to 300 characters.
    return "op " + std::to_string(index) + " " + op.dump().substr(0, 300);
}

namespace {

// "-" marks an operation without a revert, kept apart from an empty reason, which is a revert
// without a reason.
std::string revert_of(const json& op) { return op.contains("revert") ? op.at("revert").get<std::string>() : "-"; }

// What the wallet must have moved: the chain's amounts, taken (mint, swap) or credited (swap, collect).
std::vector<std::string> expected_moves(const json& op) {
    const std::string kind = op.at("kind");
    // A burn only credits tokens owed to the position, so the wallet moves nothing.
    if (kind == "burn") return {"0", "0"};
    std::vector<std::string> moves;
    for (const json& v : op.at("result")) {
        const num::I256 amount = to_int<256>(v);
        // The chain's pool-side amounts are negated for mint and swap: a swap result of 1000, -990
        // gives moves -1000 and 990. Collect amounts are already what the wallet received.
        moves.push_back((kind == "collect" ? amount : -amount).to_string());
    }
    return moves;
}

// A collect may pay out fees that the chain still keeps in its fee growth, or less after a refresh's
// rounding: what it credited beyond the chain's is booked to the position, whose settled state is compared.
void book_collect(const json& op, const std::vector<std::string>& moves, Refreshes& refreshes) {
    const std::vector<std::string> expected = expected_moves(op);
    // operator[] creates an empty entry for a range seen for the first time.
    auto& beyond = refreshes[range_of(op.at("args"))].collected_beyond_chain;
    // Ours less the chain's: crediting 101 where the chain paid 100 books +1 to the position.
    beyond.first += num::I256::parse(moves[0]).value() - num::I256::parse(expected[0]).value();
    beyond.second += num::I256::parse(moves[1]).value() - num::I256::parse(expected[1]).value();
}

// Counts the positions whose fees the swap's refresh brought up to date.
void count_refreshes(const UniswapV3State& before, const UniswapV3State& after, const core::EthAddr& owner,
                     Refreshes& refreshes) {
    const auto owned = after.positions.find(owner);
    if (owned == after.positions.end()) return;
    for (const auto& [range, position] : owned->second) {
        // Only positions that existed before the swap and whose last fee growth inside changed
        // count as refreshed.
        const Position* earlier = before.positions.find_position(owner, range);
        if (earlier && earlier->fee_growth_inside_last_x128 != position.fee_growth_inside_last_x128) {
            ++refreshes[range].count;
        }
    }
}

std::string last_message(const std::string& chain) {
    const auto colon = chain.rfind(": ");
    // Keeps the reason after the last ": ", so "execute: swap: SPL" gives "SPL"; text without a
    // separator is returned whole.
    return colon == std::string::npos ? chain : chain.substr(colon + 2);
}

}  // namespace

bool is_native_action(const json& op) {
    const std::string kind = op.at("kind");
    const std::string revert = revert_of(op);
    // A swap without a revert has revert "-", which is not empty, so it is included; only a swap
    // with an explicit empty reason is left out.
    return kind == "mint" || (kind == "burn" && revert != "NP") || (kind == "swap" && !revert.empty()) ||
           kind == "collect";
}

bool beyond_a_wallet(const json& op) {
    const std::string kind = op.at("kind");
    // Operations without a result, or of other kinds, never end a replay.
    if (!op.contains("result") || (kind != "mint" && kind != "burn" && kind != "swap" && kind != "collect"))
        return false;
    for (const json& v : op.at("result")) {
        // unsigned_abs makes a negative amount of 2^95 or more end the replay too.
        if (to_int<256>(v).unsigned_abs() >= num::U256::power_of_two(95)) return true;
    }
    return false;
}

std::optional<std::string> action_problem(const std::string& where, const json& op,
                                          const std::optional<std::string>& failure, const UniswapV3State& before,
                                          const UniswapV3State& after, const core::EthAddr& owner,
                                          const std::vector<std::string>& moves, Refreshes& refreshes) {
    if (op.contains("revert")) {
        if (!failure) return where + "\n  succeeded where the chain reverted";
        if (last_message(*failure) != op.at("revert").get<std::string>()) return where + "\n  failed with " + *failure;
        // A reverted action must leave the whole state equal, not just the compared fields.
        if (!(after == before)) return where + "\n  the failed transaction changed the pool";
        return std::nullopt;
    }
    if (failure) return where + "\n  failed with " + *failure;
    // Refresh counts are taken from the before and after states, so they need the swap to have
    // succeeded first.
    if (op.at("kind") == "swap") count_refreshes(before, after, owner, refreshes);
    if (op.at("kind") == "collect") {
        // A collect's moves may differ from the chain's after refreshes, so the difference is
        // booked and judged later through the settled tokens owed instead of here.
        book_collect(op, moves, refreshes);
    } else if (moves != expected_moves(op)) {
        return where + "\n  moved " + json(moves).dump() + " in the wallet";
    }
    return std::nullopt;
}

namespace {

// Tokens owed once the fees earned inside the range since the position's last update are added.
core::Pair<num::U128> settled_owed(const core::Pair<num::U128>& owed, const core::Pair<num::U256>& growth_last,
                                   const num::U128& liquidity, const core::Pair<num::U256>& growth_inside) {
    const num::U256 q128 = num::U256::power_of_two(128);
    auto settle = [&](const num::U128& o, const num::U256& last, const num::U256& now) {
        // Accrues (now - last) * liquidity / 2^128 rounded down onto the owed amount: a growth
        // difference of 2^64 at liquidity 2^64 adds exactly 1.
        return o + uniswap_v3::mul_div(now - last, num::U256(liquidity), q128).value().truncate<128>();
    };
    return {settle(owed.first, growth_last.first, growth_inside.first),
            settle(owed.second, growth_last.second, growth_inside.second)};
}

// Ours, with what it collected beyond the chain, must be at most the chain's and short by at most one
// unit per refresh.
bool within_refreshes(const num::U128& ours, const num::I256& collected_beyond_chain, const num::U128& chain,
                      std::uint64_t refreshes) {
    // Shortfall is chain - ours - beyond: chain 100, ours 98 and 1 collected beyond give 1, which
    // passes after one refresh and fails after none. A negative shortfall, ours above the chain's,
    // always fails.
    const num::I256 shortfall = num::I256::from_bits(chain) - num::I256::from_bits(ours) - collected_beyond_chain;
    return !shortfall.is_negative() && shortfall <= num::I256(std::int64_t(refreshes));
}

}  // namespace

std::vector<std::string> state_differences(const json& chain, const UniswapV3State& s, const core::EthAddr& owner,
                                           const Refreshes* refreshes) {
    std::vector<std::string> diffs;
    // Compares decimal texts, so the chain's JSON strings and ours line up without numeric
    // parsing.
    auto check = [&](const std::string& what, const json& expected, const std::string& got) {
        const std::string want = expected.is_string() ? expected.get<std::string>() : expected.dump();
        if (want != got) diffs.push_back(what + ": chain " + want + ", native " + got);
    };
    const json& slot0 = chain.at("slot0");
    // slot0 fields 2 to 4 and the ticks' fields 4 to 6 are the oracle ones and are not compared.
    check("sqrt_price_x96", slot0[0], s.slot0.sqrt_price_x96.to_string());
    check("tick", slot0[1], std::to_string(s.slot0.tick));
    check("fee_protocol", slot0[5], std::to_string(s.slot0.fee_protocol));
    check("unlocked", slot0[6], s.slot0.unlocked ? "true" : "false");
    check("liquidity", chain.at("liquidity"), s.liquidity.to_string());
    check("fee_growth_global0_x128", chain.at("fee_growth_global0_x128"), s.fee_growth_global_x128.first.to_string());
    check("fee_growth_global1_x128", chain.at("fee_growth_global1_x128"), s.fee_growth_global_x128.second.to_string());
    check("protocol_fees0", chain.at("protocol_fees")[0], s.protocol_fees.first.to_string());
    check("protocol_fees1", chain.at("protocol_fees")[1], s.protocol_fees.second.to_string());

    for (const auto& [key, t] : chain.at("ticks").items()) {
        const Tick& ours = s.ticks.get(std::stoi(key));
        const std::string at = "tick " + key + " ";
        check(at + "liquidity_gross", t[0], ours.liquidity_gross.to_string());
        check(at + "liquidity_net", t[1], ours.liquidity_net.to_string());
        check(at + "fee_growth_outside0", t[2], ours.fee_growth_outside_x128.first.to_string());
        check(at + "fee_growth_outside1", t[3], ours.fee_growth_outside_x128.second.to_string());
        check(at + "initialized", t[7], ours.initialized ? "true" : "false");
    }
    // The chain lists every tick it holds, so any native tick absent from its keys is extra.
    for (const auto& [tick, _] : s.ticks) {
        if (!chain.at("ticks").contains(std::to_string(tick))) diffs.push_back("extra tick " + std::to_string(tick));
    }

    std::size_t chain_positions = 0;
    for (const auto& [key, p] : chain.at("positions").items()) {
        ++chain_positions;
        const auto colon = key.find(':');
        // Chain position keys read "lower:upper".
        const TickRange range{std::stoi(key.substr(0, colon)), std::stoi(key.substr(colon + 1))};
        const Position* found = s.positions.find_position(owner, range);
        // A position missing natively is compared as an empty one, so its zero liquidity shows as
        // the difference.
        const Position ours = found ? *found : Position{};
        const std::string at = "position " + key + " ";
        check(at + "liquidity", p[0], ours.liquidity.to_string());
        if (refreshes) {
            const auto refreshed = refreshes->find(range);
            const NativeRefreshes done = refreshed == refreshes->end() ? NativeRefreshes{} : refreshed->second;
            // Both sides are settled at the native pool's fee growth inside, so any drift in tick
            // growth shows in the earlier tick checks rather than here.
            const auto inside =
                s.ticks.get_fee_growth_inside(range.lower, range.upper, s.slot0.tick, s.fee_growth_global_x128);
            const auto native =
                settled_owed(ours.tokens_owed, ours.fee_growth_inside_last_x128, ours.liquidity, inside);
            const auto theirs = settled_owed({to_uint<128>(p[3]), to_uint<128>(p[4])},
                                             {to_uint<256>(p[1]), to_uint<256>(p[2])}, to_uint<128>(p[0]), inside);
            if (!within_refreshes(native.first, done.collected_beyond_chain.first, theirs.first, done.count) ||
                !within_refreshes(native.second, done.collected_beyond_chain.second, theirs.second, done.count)) {
                diffs.push_back(at + "settled tokens owed: chain " + theirs.first.to_string() + ", " +
                                theirs.second.to_string() + ", native " + native.first.to_string() + ", " +
                                native.second.to_string() + " having collected " +
                                done.collected_beyond_chain.first.to_string() + ", " +
                                done.collected_beyond_chain.second.to_string() + " more, after " +
                                std::to_string(done.count) + " refreshes");
            }
            // The raw last fee growth and tokens owed are skipped, since refreshes move them away
            // from the chain's.
            continue;
        }
        check(at + "fee_growth_inside0_last", p[1], ours.fee_growth_inside_last_x128.first.to_string());
        check(at + "fee_growth_inside1_last", p[2], ours.fee_growth_inside_last_x128.second.to_string());
        check(at + "tokens_owed0", p[3], ours.tokens_owed.first.to_string());
        check(at + "tokens_owed1", p[4], ours.tokens_owed.second.to_string());
    }
    const auto owned = s.positions.find(owner);
    const std::size_t native_positions = owned == s.positions.end() ? 0 : owned->second.size();
    // Each chain position was already looked up, so a count above the chain's is the only way an
    // extra native position shows.
    if (native_positions > chain_positions) diffs.push_back("the native pool holds extra positions");
    return diffs;
}

std::optional<std::string> state_problem(const std::string& where, const json& chain, const UniswapV3State& s,
                                         const core::EthAddr& owner, const Refreshes* refreshes) {
    const std::vector<std::string> diffs = state_differences(chain, s, owner, refreshes);
    if (diffs.empty()) return std::nullopt;
    std::string text = where;
    // Each difference goes on its own indented line below the operation's place.
    for (const std::string& d : diffs) text += "\n  " + d;
    return text;
}

}  // namespace ombrelix::oracle
