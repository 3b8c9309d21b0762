/*
 * Builds and runs the loader behind the replay. fetch_pool_info looks the pool up once and keeps
 * the client, the name, the address and three powers of ten derived from the tokens' decimals.
 * load_chunk then queries the pool's recorded calls over a block range and turns the rows into
 * replay records sorted by block. The record form stores the three powers as decimal text.
 */
#include "ombrelix/generators/historical_loader.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_calls.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_info.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::generators {
namespace {

using simulator::SimulatorError;

// The factors as their decimal digits; read from such a text.
struct DecimalTextForm {
    // Fails with the offending text when it does not parse as an unsigned decimal number; `out`
    // changes only on success.
    static record::Status read(record::Reader& r, num::BigUint& out) {
        std::string text;
        OMBRELIX_TRY(record::Codec<std::string>::read(r, text));
        std::optional<num::BigUint> value = num::BigUint::parse(text);
        if (!value) return err(r.error("invalid decimal number: " + text));
        out = std::move(*value);
        return {};
    }
    static void write(record::Writer& w, const num::BigUint& v) { w.str(v.to_string()); }
};

}  // namespace

Result<HistoricalLoader, SimulatorError> HistoricalLoader::fetch_pool_info(core::IdentifierOrAddr name,
                                                                           const core::EthAddr& pool,
                                                                           data::SharedDalvorinClient client,
                                                                           std::stop_token stop) {
    const simulator::Asset contract{pool};
    auto info = data::queries::uniswap_v3_pool_info(*client, contract, std::move(stop));
    if (!info) return err(SimulatorError::generic(std::move(info).error()));
    // A query that succeeds but returns no information means there is no pool at that address,
    // reported as PoolNotFound for it rather than as a generic error.
    if (!info.value()) return err(SimulatorError(SimulatorError::PoolNotFound{contract}));
    const unsigned decimals0 = info.value()->token0_decimals;
    const unsigned decimals1 = info.value()->token1_decimals;
    // factor is ten to the average of the two decimals, rounded down by integer division: decimals
    // 6 and 18 give 10^12, and decimals 6 and 7 give 10^6. factor0 and factor1 are each token's
    // own power.
    return HistoricalLoader{{std::move(client)},
                            std::move(name),
                            pool,
                            num::BigUint::power_of_ten((decimals0 + decimals1) / 2),
                            num::BigUint::power_of_ten(decimals0),
                            num::BigUint::power_of_ten(decimals1)};
}

// The range is half-open, [start, stop). For example, start 100000 and stop 150000 query blocks
// 100000 through 149999.
Result<HistoricalLoader::Rows, SimulatorError> HistoricalLoader::load_chunk(std::uint64_t start, std::uint64_t stop,
                                                                            std::stop_token token) const {
    // The query's end is the last block of the range.
    auto rows =
        data::queries::uniswap_v3_pool_calls(*source.client, simulator::Asset{pool_address}, core::BlockNumber{start},
                                             core::BlockNumber{stop - 1}, std::nullopt, std::nullopt, std::move(token));
    if (!rows) return err(SimulatorError::generic(std::move(rows).error()));
    // Each request carries the loader's name and its request source, the same value
    // walletless_source reports; the last two template fields are left empty.
    TxRequestTemplate request{name, request_source(), std::nullopt, std::nullopt};
    auto records = pool_call_rows_to_records(std::move(rows).value(), request);
    // A row that cannot become a record fails the whole chunk as a Json error, and no rows of that
    // chunk are returned.
    if (!records) return err(SimulatorError(SimulatorError::Json{std::move(records).error()}));
    // The replay hands requests out from the front by block: a row delivered out of order must not hold back
    // the rows behind it.
    std::stable_sort(records.value().begin(), records.value().end(),
                     [](const ReplayRecord& a, const ReplayRecord& b) { return a.block_number < b.block_number; });
    // Because the sort is stable, calls recorded in the same block keep the order in which the
    // query delivered them.
    return std::move(records).value();
}

std::string HistoricalLoader::debug_text() const { return core::debug_string(*this); }

void HistoricalLoader::write_debug(core::DebugFormatter& f) const {
    f.record("HistoricalLoader")
        .field("source", core::DebugRaw{"DalvorinDataSource"})
        .field("name", name)
        .field("pool_address", core::DebugRaw{pool_address.lower_hex()})
        .field("factor", core::DebugRaw{factor.to_string()})
        .field("factor0", core::DebugRaw{factor0.to_string()})
        .field("factor1", core::DebugRaw{factor1.to_string()})
        .finish();
}

// The record's field names and order define the stored form; the three factors go through
// DecimalTextForm, and the source is stored through its own codec.
const record::RecordDesc& describe(record::Tag<HistoricalLoader>) {
    static const auto desc = record::RecordBuilder<HistoricalLoader>("HistoricalLoader")
                                 .field("source", &HistoricalLoader::source)
                                 .field("name", &HistoricalLoader::name)
                                 .field("pool_address", &HistoricalLoader::pool_address)
                                 .field("factor", &HistoricalLoader::factor, record::with<DecimalTextForm>)
                                 .field("factor0", &HistoricalLoader::factor0, record::with<DecimalTextForm>)
                                 .field("factor1", &HistoricalLoader::factor1, record::with<DecimalTextForm>)
                                 .build();
    return desc;
}

}  // namespace ombrelix::generators
