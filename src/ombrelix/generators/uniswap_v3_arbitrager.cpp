/*
 * Implements the arbitrager generator: reading and describing its settings, its debug output, and
 * its per-block step. `initialize` resolves each pool's three fields into metric_cache_ and
 * collects them in required_. `next` then reads the latest observed values of those fields on
 * scheduled blocks and turns each pool's arbitrage trade into a swap request. The
 * required-observables methods report the same fields with the same next block. `initialize` or
 * `resume` must run before any swap is produced, because `next` walks only as many pools as
 * metric_cache_ holds.
 */
#include "ombrelix/generators/uniswap_v3_arbitrager.hpp"

#include <algorithm>

#include "ombrelix/base/saturating.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/unicode_lowercase.hpp"
#include "ombrelix/generators/arbitrage_trade.hpp"
#include "ombrelix/generators/tx_request_template.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::generators {
namespace {

constexpr const char* kTarget = "generators::arbitrager";
// This value is the order of every arbitrager swap, used in place of the template's default of 0.
constexpr double kOrder = 2.0;
// The source of its swaps: one text, shared by every request.
const core::SharedStr& source() {
    // The function-local static is built on the first call and then shared by every request.
    static const core::SharedStr arb("Arb");
    return arb;
}
// The arbitrageur's account 0xABA8888888888888888888888888888888888888: no wallet holds it, so its swaps
// move the pools and nothing else.
core::EthAddr arbitrageur() {
    core::EthAddr address;
    // Every byte is filled first, and then the first two bytes are overwritten.
    address.bytes.fill(0x88);
    address.bytes[0] = 0xAB;
    address.bytes[1] = 0xA8;
    return address;
}

std::string pair_text(const UniswapV3Pool& pool) {
    // The symbols are kept as given, not lower-cased as in pool_identifier. The text is used for
    // the market-spot pair label and in error messages.
    return std::string(pool.token0.text()) + "/" + std::string(pool.token1.text());
}

// The last value observed of `field`; none when the field was not observed at all.
std::optional<std::optional<num::Decimal>> last_value(const simulator::Metrics& metrics,
                                                      const fields::SimulationField& field) {
    // The outer optional is empty when the field was never observed. The inner one is the last
    // observation's own value, which may itself be empty.
    const simulator::MetricSeries* series = metrics.find(field);
    if (series == nullptr || series->empty()) return std::nullopt;
    return series->back().value;
}

// The arbitrager's schedule counts from the run's start block, not from its first trade: it trades at the
// start block and every `interval` blocks after it (interval 0: at every block). The schedule then follows
// from the run's time alone, so it needs no state of its own and a saved run resumes on the same blocks.
// Other generators may have the step work the blocks in between; the arbitrager sits those out.
bool is_trading_block(std::uint64_t block, std::uint64_t start, std::uint64_t interval) {
    // With start 100 and interval 10, block 120 trades, 125 does not, and 95 does not. The `block
    // >= start` test runs first so the unsigned subtraction never wraps.
    return interval == 0 || (block >= start && (block - start) % interval == 0);
}

// The first trading block after `block` (`block` itself for interval 0), saturating.
std::uint64_t next_trading_block(std::uint64_t block, std::uint64_t start, std::uint64_t interval) {
    if (interval == 0) return block;
    if (block < start) return start;
    // With start 100 and interval 10, block 120 gives 120 + 10 − 0 = 130, and block 125 gives 125
    // + 10 − 5 = 130. Saturation keeps blocks near the top of the range from wrapping to a small
    // number.
    return saturating_add(block, interval - (block - start) % interval);
}

}  // namespace

Result<std::unique_ptr<simulator::TxGenerator>, record::ReadError> read_arbitrager(record::Reader& r) {
    // Only the settings are read, so metric_cache_ stays empty until `initialize` runs.
    UniswapV3ArbitragerSettings settings = OMBRELIX_TRY(record::read_new<UniswapV3ArbitragerSettings>(r));
    return std::unique_ptr<simulator::TxGenerator>(std::make_unique<UniswapV3Arbitrager>(std::move(settings)));
}

const record::RecordDesc& describe(record::Tag<UniswapV3ArbitragerSettings>) {
    using T = UniswapV3ArbitragerSettings;
    // The descriptor is built once. Its field names are the keys of the stored form.
    static const auto desc = record::RecordBuilder<T>("UniswapV3Arbitrager")
                                 .field("id", &T::id)
                                 .field("pools", &T::pools)
                                 .field("interval", &T::interval)
                                 .build();
    return desc;
}

void ArbitragePoolFields::write_debug(core::DebugFormatter& f) const {
    f.tuple("").field(dex_spot).field(market_spot).field(liquidity).finish();
}

std::string pool_identifier(const UniswapV3Pool& pool) {
    // The fee tier is written in decimal, so a fee tier of 500 appends "_500".
    return "univ3_" + core::unicode_lowercase(pool.token0.text()) + "_" + core::unicode_lowercase(pool.token1.text()) +
           "_" + std::to_string(pool.fee_tier);
}

std::unique_ptr<simulator::TxGenerator> UniswapV3Arbitrager::clone() const {
    // The implicit copy also copies metric_cache_ and required_, so a clone keeps the resolved
    // fields.
    return std::make_unique<UniswapV3Arbitrager>(*this);
}

std::optional<core::SharedStr> UniswapV3Arbitrager::walletless_source() const { return source(); }

std::string UniswapV3Arbitrager::debug_text() const { return core::debug_string(*this); }

void UniswapV3Arbitrager::write_debug(core::DebugFormatter& f) const {
    f.record("UniswapV3Arbitrager")
        .field("id", settings_.id)
        .field("pools", core::debug_list(settings_.pools))
        .field("interval", settings_.interval)
        .field("metric_cache", core::debug_list(metric_cache_))
        .finish();
}

void UniswapV3Arbitrager::write_record(record::Writer& w) const { record::write(w, settings_); }

Result<simulator::WithNextBlock<std::vector<simulator::TxRequest>>, simulator::SimulatorError>
UniswapV3Arbitrager::next(const simulator::SimulationClock& clock, simulator::SharedState&,
                          std::span<const simulator::TxRequest>, const simulator::Metrics& metrics) {
    const std::uint64_t block = clock.current_block();
    const std::uint64_t start = clock.time().start_block.value;
    std::vector<simulator::TxRequest> requests;
    // Nothing is traded before any metric exists or off the schedule. The next block is still
    // reported in both cases.
    if (!metrics.empty() && is_trading_block(block, start, settings_.interval)) {
        // The minimum keeps the index inside metric_cache_ when initialisation has not run or
        // stopped partway.
        const std::size_t pools = std::min(settings_.pools.size(), metric_cache_.size());
        for (std::size_t i = 0; i < pools; ++i) {
            if (auto request = pool_request(i, metrics)) requests.push_back(std::move(*request));
        }
    }
    // The next block is computed from the current block even when no request was made.
    return simulator::WithNextBlock<std::vector<simulator::TxRequest>>{
        std::move(requests), simulator::NextBlock::at(next_trading_block(block, start, settings_.interval))};
}

std::optional<simulator::TxRequest> UniswapV3Arbitrager::pool_request(std::size_t index,
                                                                      const simulator::Metrics& metrics) const {
    const UniswapV3Pool& pool = settings_.pools[index];
    const ArbitragePoolFields& fields = metric_cache_[index];
    const auto dex_spot = last_value(metrics, fields.dex_spot);
    const auto market_spot = last_value(metrics, fields.market_spot);
    const auto liquidity = last_value(metrics, fields.liquidity);
    // A pool is skipped if any of its three fields has never been observed.
    if (!dex_spot || !market_spot || !liquidity) return std::nullopt;
    const std::optional<ArbitrageTrade> trade = arbitrage_trade(*dex_spot, *market_spot, *liquidity, pool.fee_tier);
    if (!trade) return std::nullopt;
    // A trade without a computable amount is only logged at debug level and is not an error.
    if (!trade->amount) {
        OMBRELIX_DEBUG(kTarget, "Arbitrager {}: no swap on {}: the swap amount cannot be computed", settings_.id.text(),
                       fields.protocol.text());
        return std::nullopt;
    }
    // A trade needs the ratio, which needs the market price.
    auto action = price_limit(*trade->amount, trade->zero_for_one, pool.decimals0, pool.decimals1, **market_spot);
    if (!action.ok()) {
        OMBRELIX_DEBUG(kTarget, "Arbitrager {}: no swap on {}: {}", settings_.id.text(), fields.protocol.text(),
                       action.error());
        return std::nullopt;
    }
    // The sender is always set here, so the request never falls back to an address derived from
    // the source name.
    const TxRequestTemplate request{fields.protocol, source(), kOrder, arbitrageur()};
    return raw_action_request(request, std::move(action).value());
}

Result<void, Error> UniswapV3Arbitrager::initialize(const fields::SimulatorRegistry& registry,
                                                    const record::UtcDateTime&) {
    // Both containers are cleared so that a `resume` or repeated `initialize` does not append
    // duplicate entries.
    metric_cache_.clear();
    required_.clear();
    for (std::size_t i = 0; i < settings_.pools.size(); ++i) {
        const UniswapV3Pool& pool = settings_.pools[i];
        const std::string name = pool_identifier(pool);
        auto protocol = core::Identifier::create(name);
        // The check runs before any field is parsed. Pools resolved earlier stay in metric_cache_.
        if (!protocol.ok()) {
            return err(Error("Arbitrager pool " + std::to_string(i) + " (" + pair_text(pool) + "): " + name +
                             " is not a valid protocol identifier"));
        }
        // A parse error returns at once, leaving this pool out of both metric_cache_ and
        // required_.
        auto dex_spot = OMBRELIX_TRY(fields::SimulationField::parse(registry, name + ".dex_spot"));
        auto market_spot = OMBRELIX_TRY(
            fields::SimulationField::parse(registry, "common.market_spot:{pair=\"" + pair_text(pool) + "\"}"));
        auto liquidity = OMBRELIX_TRY(fields::SimulationField::parse(registry, name + ".liquidity"));
        // The `.value()` is taken on a name that has just passed Identifier::create.
        metric_cache_.push_back({core::IdentifierOrAddr::create(name).value(), std::move(dex_spot),
                                 std::move(market_spot), std::move(liquidity)});
        for (const auto* field :
             {&metric_cache_.back().dex_spot, &metric_cache_.back().market_spot, &metric_cache_.back().liquidity}) {
            // required_ is filled alongside metric_cache_, so both always describe the same pools.
            required_.insert(*field);
        }
    }
    return {};
}

Result<simulator::WithNextBlock<simulator::FieldSet>, Error> UniswapV3Arbitrager::required_observables(
    const fields::SimulatorRegistry&, const simulator::SimulationClock& clock) {
    // This uses the same schedule as `next`, so the fields are requested for the block at which
    // they will be read.
    const std::uint64_t next =
        next_trading_block(clock.current_block(), clock.time().start_block.value, settings_.interval);
    return simulator::WithNextBlock<simulator::FieldSet>{required_, simulator::NextBlock::at(next)};
}

Result<simulator::WithNextBlock<const simulator::FieldSet*>, Error> UniswapV3Arbitrager::required_observables_view(
    const fields::SimulatorRegistry&, const simulator::SimulationClock& clock, simulator::FieldSet&) {
    const std::uint64_t next =
        next_trading_block(clock.current_block(), clock.time().start_block.value, settings_.interval);
    // The pointer refers to the member itself, so it reflects any later `initialize`. The scratch
    // set is not used.
    return simulator::WithNextBlock<const simulator::FieldSet*>{&required_, simulator::NextBlock::at(next)};
}

}  // namespace ombrelix::generators
