// Every pool scenario computed by the compiled core contracts, replayed on the native pool's state
// transitions: after each mint, burn, swap and collect the results and the state equal the chain's, and
// undoing an operation's change log gives back the state before it. Exceptions, each for a deliberate
// difference of the native pool:
// - observe, cardinality: the native pool offers neither (and never grows the oracle ring): skipped.
// - fee_protocol: not a native operation; when the contract accepted it, it is applied to slot0 directly.
// - collect_protocol: not a native operation; its result is subtracted from the protocol fees.
// - burn reverting "NP": the native pool has no such check (a zero burn of a position without liquidity
//   succeeds): skipped.
// - swaps reverting with an empty reason: runs the reference could not finish (fee-100 pools): skipped.
// - an operation whose amounts reach 2^128 where the contract truncates silently (tokens owed of a burn,
//   a swap's protocol fee): the native pool refuses it with "Uint conversion error"; the scenario ends
//   there, since the chain's state went on from the truncated values.
// - the oracle observation and the slot0 observation fields: the native oracle works differently
//   (it stores the refreshed newest observation and never grows), so they are not compared; neither are
//   the ticks' oracle accumulators (tick cumulative, seconds per liquidity and seconds outside).
// The transitions here run without the metrics hook, so no position is refreshed after a swap, and the
// positions' fee growth inside and tokens owed are compared too.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/core/change_log.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/pool/collect.hpp"
#include "ombrelix/uniswap_v3/pool/modify_position.hpp"
#include "ombrelix/uniswap_v3/pool/swap.hpp"
#include "oracle_files.hpp"
#include "pool_scenarios.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using nlohmann::json;
using oracle::expected_result;
using oracle::initialized_pool;
using oracle::range_of;
using oracle::to_i64;
using oracle::to_int;
using oracle::to_uint;

// One operation's change log: dropped (committed) or undone after each operation.
using ChangeLog = core::ChangeLog<UniswapV3StateChange>;

const core::EthAddr kOwner{{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa,
                            0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x01, 0x02, 0x03, 0x04, 0x05}};

// What the native pool gave for one operation: its results as decimal texts, or its error text.
struct Applied {
    static Applied skip() { return {true, {}, std::nullopt}; }

    bool skipped = false;
    std::vector<std::string> result;
    std::optional<std::string> error;
};

template <class T>
Applied error_or(const Result<T, PoolError>& r, std::vector<std::string> result) {
    if (!r) return {false, {}, r.error().text()};
    return {false, std::move(result), std::nullopt};
}

Applied apply(UniswapV3StateRef state, const PoolParameters& pool, const json& op) {
    const std::string kind = op.at("kind");
    const json& args = op.at("args");
    const std::string revert = op.contains("revert") ? op.at("revert").get<std::string>() : "-";
    const std::int64_t time = to_i64(op.at("timestamp"));
    if (kind == "mint") {
        auto r = mint(state, pool, kOwner, range_of(args), to_uint<128>(args.at("amount")), time);
        if (!r) return error_or(r, {});
        return {false, {(*r)->amount0.to_string(), (*r)->amount1.to_string()}, std::nullopt};
    }
    if (kind == "burn") {
        if (revert == "NP") return Applied::skip();
        auto r = burn(state, pool, kOwner, range_of(args), to_uint<128>(args.at("amount")), time);
        if (!r) return error_or(r, {});
        return {false, {r->amount0.to_string(), r->amount1.to_string()}, std::nullopt};
    }
    if (kind == "swap") {
        if (revert.empty()) return Applied::skip();
        const SwapRequest request{args.at("zero_for_one").get<bool>(), to_int<256>(args.at("amount_specified")),
                                  to_uint<160>(args.at("sqrt_price_limit_x96"))};
        auto r = swap(state, pool, request, time);
        if (!r) return error_or(r, {});
        return {false, {r->amount0.to_string(), r->amount1.to_string()}, std::nullopt};
    }
    if (kind == "collect") {
        const core::Pair<U128> requested{to_uint<128>(args.at("amount0_requested")),
                                         to_uint<128>(args.at("amount1_requested"))};
        const auto collected = collect(state, kOwner, range_of(args), requested).value_or(core::Pair<U128>{});
        return {false, {collected.first.to_string(), collected.second.to_string()}, std::nullopt};
    }
    if (kind == "fee_protocol") {
        if (revert != "-") return Applied::skip();
        Slot0 slot0 = state.get().slot0;
        slot0.fee_protocol = std::uint8_t(to_i64(args.at("fee_protocol0")) + 16 * to_i64(args.at("fee_protocol1")));
        state.set_slot0(slot0);
        return Applied::skip();
    }
    if (kind == "collect_protocol") {
        core::Pair<U128> fees = state.get().protocol_fees;
        fees.first -= to_uint<128>(op.at("result")[0]);
        fees.second -= to_uint<128>(op.at("result")[1]);
        state.set_protocol_fees(fees);
        return Applied::skip();
    }
    return Applied::skip();  // observe, cardinality
}

// The chain went on from a value it truncated to 128 bits, which the native pool refuses.
bool refused_truncation(const json& op, const Applied& applied) {
    if (op.contains("revert") || !applied.error || applied.error->rfind("Uint conversion error", 0) != 0) return false;
    for (const json& v : op.at("result")) {
        if (to_int<256>(v).unsigned_abs() >= U256::power_of_two(128)) return true;
    }
    return false;
}

// Replays one scenario; returns the first problem found, or nothing.
std::optional<std::string> replay(const json& scenario) {
    const auto parameters = PoolParameters::make(std::uint32_t(to_i64(scenario.at("fee"))),
                                                 std::int32_t(to_i64(scenario.at("tick_spacing"))));
    if (!parameters.ok()) return parameters.error().text();
    const PoolParameters& pool = parameters.value();
    UniswapV3State state = initialized_pool(scenario);
    int index = 0;
    for (const json& op : scenario.at("ops")) {
        const std::string where = oracle::op_place(index++, op);
        const UniswapV3State before = state;
        ChangeLog log;
        const Applied applied = apply(UniswapV3StateRef(state, log.recorder()), pool, op);
        if (refused_truncation(op, applied)) return std::nullopt;
        if (!applied.skipped) {
            if (op.contains("revert")) {
                const std::string reason = op.at("revert");
                if (!applied.error) return where + "\n  succeeded where the chain reverted";
                if (*applied.error != reason) return where + "\n  failed with " + *applied.error;
            } else {
                if (applied.error) return where + "\n  failed with " + *applied.error;
                if (applied.result != expected_result(op)) return where + "\n  gave " + json(applied.result).dump();
            }
            // Undoing the operation's changes gives back the state before it.
            const UniswapV3State after = state;
            log.undo_all(state);
            if (!(state == before)) return where + "\n  undo did not restore the state before the operation";
            if (!applied.error) state = after;
        }
        if (auto problem = oracle::state_problem(where, op.at("state"), state, kOwner)) return problem;
    }
    return std::nullopt;
}

TEST(PoolScenarios, EqualTheChain) { oracle::check_every_scenario(replay); }

}  // namespace
}  // namespace ombrelix::uniswap_v3
