#include "ombrelix/fields/common_field.hpp"

#include "ombrelix/fields/common_field_parser.hpp"
#include "ombrelix/fields/option_binder.hpp"
#include "ombrelix/fields/unknown_field.hpp"

namespace ombrelix::fields {

std::string CommonFieldParser::debug_text() const {
    return "CommonFieldParser { whitelist: " + whitelist_.debug_text() + " }";
}

Result<DynField, Error> CommonFieldParser::parse(std::string_view metric, const core::ComposedIdentifier& name) const {
    if (metric != CommonField::kMetric) return err(UnknownField{std::string(metric)}.to_error());
    OptionBinder binder(name);
    const auto pair = OMBRELIX_TRY(binder.pair({"pair", 0, true}, whitelist_));
    auto bound = binder.finish();
    if (!bound.ok()) return err(bound.error().to_error());
    return DynField::make(CommonField{*pair});
}

Result<void, Error> CommonFieldParser::write_metric_text(const Field& field, std::string& out) const {
    const auto* common = field.as<CommonField>();
    if (common == nullptr) return err(parser_switched());
    const auto base = OMBRELIX_TRY(whitelist_.symbol_at(common->pair.base));
    const auto quote = OMBRELIX_TRY(whitelist_.symbol_at(common->pair.quote));
    std::string pair(base.text());
    pair += '/';
    pair += quote.text();
    write_metric_with_options(out, CommonField::kMetric, {{"pair", std::move(pair)}});
    return {};
}

}  // namespace ombrelix::fields
