// Every math vector computed by the compiled core contracts: the same result bit for bit, or a failure
// where the contract reverts (with the same text when the contract gives a reason). Two cases where the
// native math has a rule of its own agree with the contract too:
// - computeSwapStep with zero amount remaining: the price unchanged and zero amounts, as on chain.
// - getNextSqrtPriceFromOutput whose price leaves 160 bits: an error value, where the contract reverts.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/math/bit_math.hpp"
#include "ombrelix/uniswap_v3/math/full_math.hpp"
#include "ombrelix/uniswap_v3/math/liquidity_math.hpp"
#include "ombrelix/uniswap_v3/math/sqrt_price_math.hpp"
#include "ombrelix/uniswap_v3/math/swap_math.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "oracle_files.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using nlohmann::json;
using oracle::to_i64;
using oracle::to_int;
using oracle::to_uint;

// A result as decimal strings, or the error text in place of outputs, in the form the vectors are
// compared with.
struct Outcome {
    std::vector<std::string> out;
    std::optional<std::string> error;
};

// Each numeric result type is rendered as a decimal string, with a minus sign for negative signed
// values.
std::string text_of(const U256& v) { return v.to_string(); }
std::string text_of(const U160& v) { return v.to_string(); }
std::string text_of(const U128& v) { return v.to_string(); }
std::string text_of(const I256& v) { return v.to_string(); }
std::string text_of(std::int32_t v) { return std::to_string(v); }
std::string text_of(std::uint8_t v) { return std::to_string(v); }
// Gives the three error kinds one text form, so a vector's revert reason can be compared against
// any of them.
std::string error_text(const PoolError& e) { return e.text(); }
std::string error_text(const MathError& e) { return e.text(); }
std::string error_text(LiquidityMathError e) { return text(e); }

// A SwapStep gives four outputs in this order: next price, amount in, amount out and fee. Every
// other result gives a single output.
template <class T, class E>
Outcome outcome(const Result<T, E>& r) {
    if (!r) return {{}, error_text(r.error())};
    if constexpr (std::is_same_v<T, SwapStep>) {
        return {
            {text_of(r->sqrt_ratio_next_x96), text_of(r->amount_in), text_of(r->amount_out), text_of(r->fee_amount)},
            std::nullopt};
    } else {
        return {{text_of(*r)}, std::nullopt};
    }
}

using Function = std::function<Outcome(const json& args)>;

// Maps each contract function name to a call of the native math. Each argument is decoded with the
// bit width of its parameter. The table is built once, on first use.
const std::map<std::string, Function>& functions() {
    static const std::map<std::string, Function> table = {
        {"getSqrtRatioAtTick",
         [](const json& a) { return outcome(get_sqrt_ratio_at_tick(std::int32_t(to_i64(a[0])))); }},
        {"getTickAtSqrtRatio", [](const json& a) { return outcome(get_tick_at_sqrt_ratio(to_uint<160>(a[0]))); }},
        {"mulDiv",
         [](const json& a) { return outcome(mul_div(to_uint<256>(a[0]), to_uint<256>(a[1]), to_uint<256>(a[2]))); }},
        {"mulDivRoundingUp",
         [](const json& a) {
             return outcome(mul_div_rounding_up(to_uint<256>(a[0]), to_uint<256>(a[1]), to_uint<256>(a[2])));
         }},
        {"getNextSqrtPriceFromInput",
         [](const json& a) {
             return outcome(get_next_sqrt_price_from_input(to_uint<160>(a[0]), to_uint<128>(a[1]), to_uint<256>(a[2]),
                                                           a[3].get<bool>()));
         }},
        {"getNextSqrtPriceFromOutput",
         [](const json& a) {
             return outcome(get_next_sqrt_price_from_output(to_uint<160>(a[0]), to_uint<128>(a[1]), to_uint<256>(a[2]),
                                                            a[3].get<bool>()));
         }},
        {"getAmount0Delta",
         [](const json& a) {
             return outcome(
                 get_amount0_delta(to_uint<160>(a[0]), to_uint<160>(a[1]), to_uint<128>(a[2]), a[3].get<bool>()));
         }},
        {"getAmount1Delta",
         [](const json& a) {
             return outcome(
                 get_amount1_delta(to_uint<160>(a[0]), to_uint<160>(a[1]), to_uint<128>(a[2]), a[3].get<bool>()));
         }},
        {"getAmount0DeltaSigned",
         [](const json& a) {
             return outcome(get_amount0_delta_signed(to_uint<160>(a[0]), to_uint<160>(a[1]), to_int<128>(a[2])));
         }},
        {"getAmount1DeltaSigned",
         [](const json& a) {
             return outcome(get_amount1_delta_signed(to_uint<160>(a[0]), to_uint<160>(a[1]), to_int<128>(a[2])));
         }},
        {"computeSwapStep",
         [](const json& a) {
             // The fee argument is read as a 64-bit integer and narrowed to 32 bits.
             return outcome(compute_swap_step(to_uint<160>(a[0]), to_uint<160>(a[1]), to_uint<128>(a[2]),
                                              to_int<256>(a[3]), std::uint32_t(to_i64(a[4]))));
         }},
        {"mostSignificantBit", [](const json& a) { return outcome(most_significant_bit(to_uint<256>(a[0]))); }},
        {"leastSignificantBit",
         [](const json& a) { return Outcome{{text_of(least_significant_bit(to_uint<256>(a[0])))}, std::nullopt}; }},
        {"addDelta", [](const json& a) { return outcome(add_delta(to_uint<128>(a[0]), to_int<128>(a[1]))); }},
    };
    return table;
}

// String outputs are kept as they are. Numbers and booleans go through dump, so 5 becomes "5".
std::vector<std::string> expected_out(const json& vector) {
    std::vector<std::string> out;
    for (const json& v : vector.at("out")) out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
    return out;
}

TEST(MathVectors, EqualTheContract) {
    // The vectors are a gzipped JSON array of objects, each with fn, args, and either out or
    // revert.
    const json vectors = json::parse(oracle::read_gzip_file("math_vectors.json.gz"));
    ASSERT_TRUE(vectors.is_array());
    std::map<std::string, int> checked;
    int failures = 0;
    for (const json& vector : vectors) {
        const std::string fn = vector.at("fn").get<std::string>();
        auto it = functions().find(fn);
        // A name missing from the table stops the test, since that vector could not be checked at
        // all.
        ASSERT_NE(it, functions().end()) << "unknown function " << fn;
        const Outcome got = it->second(vector.at("args"));
        bool ok;
        if (vector.contains("revert")) {
            const std::string reason = vector.at("revert").get<std::string>();
            // A revert vector passes on any error when its reason is empty, and otherwise only
            // when the error text equals the reason exactly.
            ok = got.error.has_value() && (reason.empty() || *got.error == reason);
        } else {
            // A success vector needs no error and every output equal, in order.
            ok = !got.error && got.out == expected_out(vector);
        }
        ++checked[fn];
        // Every failure is counted, but only the first 20 are printed, which keeps the log short
        // when many vectors fail.
        if (!ok && ++failures <= 20) {
            std::string got_text = got.error ? "error " + *got.error : json(got.out).dump();
            ADD_FAILURE() << vector.dump() << "\n  got " << got_text;
        }
    }
    EXPECT_EQ(failures, 0);
    // Each table function must have been checked by at least one vector.
    EXPECT_EQ(checked.size(), functions().size()) << "some function has no vector";
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
