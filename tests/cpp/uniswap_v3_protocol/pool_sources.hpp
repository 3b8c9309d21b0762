#pragma once
// What pools are built from in the tests: token lookups over the embedded known tokens, a real pool's data
// as recorded at a block, custom starts, and a spot oracle priced by a user's series.
#include <memory>
#include <string>
#include <vector>

#include "ombrelix/data/tables/known_tokens_table.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_assembly.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "ombrelix/simulator/spot/spot_oracle_builder.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "protocol_fixture.hpp"

namespace ombrelix::protocols::testing {

inline num::U160 price_at(std::int32_t tick) { return uniswap_v3::get_sqrt_ratio_at_tick(tick).value(); }

// Token lookups answered from the embedded known-tokens table; counts its calls.
class KnownTokens final : public simulator::TokenLookup {
public:
    int calls = 0;
    Result<void, Error> runtime() override { return {}; }
    Result<std::optional<simulator::TokenLookupInfo>, Error> find(const core::TokenSymbol& symbol) override {
        ++calls;
        const auto found = OMBRELIX_TRY(data::token_info_by_symbol(symbol.text()));
        if (!found) return std::optional<simulator::TokenLookupInfo>();
        return std::optional(simulator::TokenLookupInfo{found->symbol, found->decimals});
    }
};

// The generator a back-test would replay a pool with; it gives nothing.
class ReplayStub final : public simulator::TxGenerator {
public:
    explicit ReplayStub(std::string id) : id_(std::move(id)) {}
    std::unique_ptr<simulator::TxGenerator> clone() const override { return std::make_unique<ReplayStub>(*this); }
    std::string debug_text() const override { return "ReplayStub"; }
    void write_record(record::Writer& w) const override { w.null(); }
    std::string_view type_tag() const override { return "ReplayStub"; }
    simulator::GeneratorId id() const override { return simulator::GeneratorId(id_); }
    Result<simulator::WithNextBlock<std::vector<simulator::TxRequest>>, simulator::SimulatorError> next(
        const simulator::SimulationClock&, simulator::SharedState&, std::span<const simulator::TxRequest>,
        const simulator::Metrics&) override {
        return simulator::WithNextBlock<std::vector<simulator::TxRequest>>{{}, simulator::NextBlock::never()};
    }

private:
    std::string id_;
};

// Pool data recorded at a block, and the blocks asked for. Replays with a ReplayStub "backtest_<name>"
// unless `replay_error` is set.
class RecordedHistory final : public PoolHistory {
public:
    LoadedPoolData data;
    std::vector<std::uint64_t> blocks;
    std::optional<std::string> replay_error;
    Result<LoadedPoolData, Error> load(const core::EthAddr&, std::uint64_t block) override {
        blocks.push_back(block);
        return data;
    }
    Result<std::unique_ptr<simulator::TxGenerator>, Error> replay_generator(const core::IdentifierOrAddr& name,
                                                                            const core::EthAddr&,
                                                                            const simulator::SimulationTime&) override {
        if (replay_error) return err(Error(*replay_error));
        return std::unique_ptr<simulator::TxGenerator>(
            std::make_unique<ReplayStub>("backtest_" + std::string(name.text())));
    }
};

inline LoadedTick row(std::int32_t tick, const char* gross, std::int64_t net) {
    return {tick, u128(gross), num::I128(net), {}};
}

// USDC/WETH, fee 500, spacing 10, just above the price of tick 200, three rows.
inline LoadedPoolData usdc_weth() {
    LoadedPoolData data;
    data.token0 = "USDC";
    data.token1 = "WETH";
    data.decimals0 = 6;
    data.decimals1 = 18;
    data.fee = 500;
    data.tick_spacing = 10;
    data.sqrt_price_x96 = price_at(200) + num::U160(5u);
    data.liquidity = u128("1000");
    data.ticks = {row(-100, "0", 0), row(100, "1000", 1000), row(300, "1000", -1000)};
    return data;
}

inline const simulator::SimulationTime kTime = simulator::SimulationTime::make(100, 200);

// WETH/USDC with decimals 18 and 6 given.
inline UniswapV3CustomState weth_usdc(const char* fee_tier, const char* amount, BalanceUnit unit) {
    return UniswapV3CustomState{token("WETH"), token("USDC"), dec(fee_tier), {dec(amount), unit}, 18, 6};
}

// A spot oracle with numeraire USDC pricing WETH/USDC at `weth` from the epoch on.
inline simulator::SpotOracleBuilder weth_priced_at(std::int64_t weth) {
    simulator::SpotOracleBuilder builder(token("USDC"));
    EXPECT_TRUE(builder
                    .add_custom_process(core::TokenSymbolPair::parse("WETH/USDC").value(), {record::UtcDateTime{}},
                                        {num::Decimal::from_i64(weth)})
                    .ok());
    return builder;
}

}  // namespace ombrelix::protocols::testing
