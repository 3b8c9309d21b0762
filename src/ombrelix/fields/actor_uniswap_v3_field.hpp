#pragma once
// The fifteen metrics of an actor's liquidity in a Uniswap V3 pool (token_amount:{token="WETH"},
// liquidity:{position="p1"}, ...). `position` labels one of the actor's positions and is kept as written.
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

struct FieldActorUniswapV3 {
    enum class Kind : std::uint8_t {
        ActiveLiquidity,
        Liquidity,
        TokenAmount,
        NetPosition,
        TotalFees,
        FeesNotCollected,
        FeesCollected,
        AbsImpermanentLoss,
        PercImpermanentLoss,
        StaticPtfValue,
        PermanentLoss,
        LossVersusRebalancing,
        LowerBoundPrice,
        UpperBoundPrice,
        InRange,
    };
    static constexpr std::string_view kTypeTag = "FieldActorUniswapV3";
    static constexpr std::string_view kParserTag =
        "ActorUniswapV3Parser";  // the actor parser of a pool (whitelist_field_parser.hpp)
    static constexpr std::size_t kVariantCount = 15;
    static const TokenAndTextMetrics& metrics() noexcept;

    Kind kind = Kind::ActiveLiquidity;
    TokenAndText params;  // `text` is the position label

    std::size_t index() const noexcept { return static_cast<std::size_t>(kind); }
    const std::optional<WhitelistIndex>& token() const noexcept { return params.token; }
    const std::optional<core::SharedStr>& position() const noexcept { return params.text; }

    void hash_into(FieldHasher& hasher) const noexcept { metrics().hash(index(), params, hasher); }
    std::string debug_text() const { return metrics().debug_text(index(), params); }
    friend bool operator==(const FieldActorUniswapV3&, const FieldActorUniswapV3&) = default;

    // The field a metric text names, its token bound against `whitelist`, and its metric text again.
    static Result<FieldActorUniswapV3, Error> parse_metric(std::string_view metric,
                                                           const core::ComposedIdentifier& name,
                                                           const Whitelist& whitelist);
    Result<void, Error> write_metric(const Whitelist& whitelist, std::string& out) const {
        return metrics().write(index(), params, whitelist, out);
    }
};

record::Status record_read(record::Reader& r, FieldActorUniswapV3& out);
void record_write(record::Writer& w, const FieldActorUniswapV3& value);

}  // namespace ombrelix::fields
