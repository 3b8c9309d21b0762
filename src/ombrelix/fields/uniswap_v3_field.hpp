#pragma once
// The nine metrics of a Uniswap V3 pool (dex_spot, total_volume:{token="WETH"}, tick_liquidity_net:{tick=..},
// ...). Tokens are positions in the pool parser's whitelist; the tick is kept as written.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/fields/token_and_text_metric.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::fields {

struct FieldUniswapV3 {
    enum class Kind : std::uint8_t {
        DexSpot,
        Liquidity,
        TotalVolumeNumeraire,
        TotalVolume,
        TotalHoldings,
        TotalFees,
        TotalValueLocked,
        CurrentTick,
        TickLiquidityNet,
    };
    static constexpr std::string_view kTypeTag = "FieldUniswapV3";
    static constexpr std::string_view kParserTag = "UniswapV3Parser";  // the pool parser (whitelist_field_parser.hpp)
    static constexpr std::size_t kVariantCount = 9;
    static const TokenAndTextMetrics& metrics() noexcept;

    Kind kind = Kind::DexSpot;
    TokenAndText params;  // `text` is the tick

    std::size_t index() const noexcept { return static_cast<std::size_t>(kind); }
    const std::optional<WhitelistIndex>& token() const noexcept { return params.token; }
    const std::optional<core::SharedStr>& tick() const noexcept { return params.text; }

    void hash_into(FieldHasher& hasher) const noexcept { metrics().hash(index(), params, hasher); }
    std::string debug_text() const { return metrics().debug_text(index(), params); }
    friend bool operator==(const FieldUniswapV3&, const FieldUniswapV3&) = default;

    // The field a metric text names, its token bound against `whitelist`, and its metric text again.
    static Result<FieldUniswapV3, Error> parse_metric(std::string_view metric, const core::ComposedIdentifier& name,
                                                      const Whitelist& whitelist);
    Result<void, Error> write_metric(const Whitelist& whitelist, std::string& out) const {
        return metrics().write(index(), params, whitelist, out);
    }
};

record::Status record_read(record::Reader& r, FieldUniswapV3& out);
void record_write(record::Writer& w, const FieldUniswapV3& value);

}  // namespace ombrelix::fields
