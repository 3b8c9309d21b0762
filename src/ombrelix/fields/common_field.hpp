#pragma once
// Common fields: the protocol fields of the pseudo-protocol "common". The one metric is the market spot of
// a token pair (market_spot:{pair="WETH/USDC"}), the pair held as positions in the parser's whitelist.
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/fields/field_hasher.hpp"
#include "ombrelix/fields/whitelist.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::fields {

// The enumeration's one variant, MarketSpot.
struct CommonField {
    static constexpr std::string_view kTypeTag = "CommonField";
    static constexpr std::string_view kMetric = "market_spot";
    static constexpr std::string_view kParserTag = "CommonFieldParser";  // whitelist_field_parser.hpp

    TokenIdPair pair;

    void hash_into(FieldHasher& hasher) const noexcept { pair.hash_into(hasher); }
    // MarketSpot { pair: TokenIdPair { .. } }.
    std::string debug_text() const { return "MarketSpot { pair: " + pair.debug_text() + " }"; }
    friend bool operator==(const CommonField&, const CommonField&) = default;

    // The field market_spot:{pair="A/B"} names, both tokens in `whitelist`, and its metric text again.
    static Result<CommonField, Error> parse_metric(std::string_view metric, const core::ComposedIdentifier& name,
                                                   const Whitelist& whitelist);
    Result<void, Error> write_metric(const Whitelist& whitelist, std::string& out) const;
};

record::Status record_read(record::Reader& r, CommonField& out);
void record_write(record::Writer& w, const CommonField& value);

}  // namespace ombrelix::fields
