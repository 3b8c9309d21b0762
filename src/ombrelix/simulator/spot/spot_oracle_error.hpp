/*
 * Each failure is a struct of its own inside SpotOracleErrorKinds, and all of them are gathered in
 * the Kind variant. SpotOracleError inherits VariantError's constructors over that variant and
 * adds text and debug output, both of which match on the active kind through kind().
 */
#pragma once
// The spot oracle's error: why an oracle cannot be built or cannot give a price.
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/core/validation_report.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::simulator {

struct SpotOracleErrorKinds {
    struct ValidationError {
        core::ValidationReport report;
    };
    struct MissingMandatoryToken {
        core::TokenSymbol token;
    };
    struct MissingAsset {
        Asset asset;
    };
    struct MissingTokenSymbol {
        core::TokenSymbol token;
    };
    // Lists every pair found clashing with an earlier entry, in either direction, so one clash can
    // list both a pair and its reverse.
    struct DuplicateProcesses {
        std::vector<core::TokenSymbolPair> pairs;
    };
    // build returns this when spot_routes gives no routes.
    struct BadGraph {};
    struct DecodeTokenError {};
    struct MissingEndTimestamp {};
    struct ProcessMisConfigured {
        std::string message;
    };
    struct SpotOracleMisConfigured {
        std::string message;
    };
    struct NoDataSourceForThisPair {
        core::TokenSymbolPair pair;
    };
    // Holds the two lengths that did not match, timestamps first.
    struct TimestampLengthsNotEqualPathsLength {
        std::size_t timestamps;
        std::size_t values;
    };
    struct TimestampOutOfBounds {};

    using Kind =
        std::variant<ValidationError, MissingMandatoryToken, MissingAsset, MissingTokenSymbol, DuplicateProcesses,
                     BadGraph, DecodeTokenError, MissingEndTimestamp, ProcessMisConfigured, SpotOracleMisConfigured,
                     NoDataSourceForThisPair, TimestampLengthsNotEqualPathsLength, TimestampOutOfBounds>;
};

class SpotOracleError : public VariantError<SpotOracleErrorKinds> {
public:
    using VariantError::VariantError;
    std::string text() const;
    // The variant's name, then its members' debug texts in parentheses.
    std::string debug_text() const;
    void write_debug(core::DebugFormatter& f) const;
};

}  // namespace ombrelix::simulator
