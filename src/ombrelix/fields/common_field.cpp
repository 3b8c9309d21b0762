/*
 * Reads and writes the one common metric, market_spot. On reading, its pair option is bound to
 * whitelist positions; on writing, those positions are turned back into token symbols.
 */
#include "ombrelix/fields/common_field.hpp"

#include "ombrelix/fields/option_binder.hpp"
#include "ombrelix/fields/unknown_field.hpp"

namespace ombrelix::fields {

Result<CommonField, Error> CommonField::parse_metric(std::string_view metric, const core::ComposedIdentifier& name,
                                                     const Whitelist& whitelist) {
    if (metric != CommonField::kMetric) return err(UnknownField{std::string(metric)}.to_error());
    OptionBinder binder(name);
    // The pair is resolved through the whitelist, so a symbol that is not listed there makes
    // parsing fail at this step.
    const auto pair = OMBRELIX_TRY(binder.pair({"pair", 0, true}, whitelist));
    auto bound = binder.finish();
    if (!bound.ok()) return err(bound.error().to_error());
    return CommonField{*pair};
}

Result<void, Error> CommonField::write_metric(const Whitelist& whitelist, std::string& out) const {
    const auto base = OMBRELIX_TRY(whitelist.symbol_at(pair.base));
    const auto quote = OMBRELIX_TRY(whitelist.symbol_at(pair.quote));
    // Example: the positions of WETH and USDC give the text WETH/USDC, which is written as
    // market_spot:{pair="WETH/USDC"}.
    std::string pair_text(base.text());
    pair_text += '/';
    pair_text += quote.text();
    write_metric_with_options(out, kMetric, {{"pair", std::move(pair_text)}});
    return {};
}

}  // namespace ombrelix::fields
