/*
 * Implements the table-driven operations of TokenAndTextMetrics. Each method takes a variant index
 * and looks up its row in variants_. The row's ParameterUse values then decide which of token and
 * text are bound, written, hashed or shown. find turns a metric text into the index the other
 * methods take, so they expect an index below variants_.size(). Tokens travel as whitelist
 * positions, so bind and write must use the same whitelist to map symbol texts to positions and
 * back.
 */
#include "ombrelix/fields/token_and_text_metric.hpp"

#include <vector>

#include "ombrelix/fields/option_binder.hpp"
#include "ombrelix/fields/unknown_field.hpp"

namespace ombrelix::fields {

// A linear scan in table order; if a metric text were listed twice, the first row would win.
Result<std::size_t, Error> TokenAndTextMetrics::find(std::string_view metric) const {
    for (std::size_t i = 0; i < variants_.size(); ++i) {
        if (variants_[i].metric == metric) return i;
    }
    return err(UnknownField{std::string(metric)}.to_error());
}

Result<TokenAndText, Error> TokenAndTextMetrics::bind(std::size_t variant, const core::ComposedIdentifier& name,
                                                      const Whitelist& whitelist) const {
    const auto& spec = variants_[variant];
    OptionBinder binder(name);
    TokenAndText values;
    // Rows whose token is Absent never ask the binder for a token. A token option on such a metric
    // is therefore left unclaimed, for finish() to deal with.
    if (spec.token != ParameterUse::Absent) {
        values.token = OMBRELIX_TRY(binder.token({"token", 0, spec.token == ParameterUse::Required}, whitelist));
    }
    if (spec.text != ParameterUse::Absent) {
        // The text has no position (std::nullopt), so it can be given only by its name,
        // text_name_.
        values.text = OMBRELIX_TRY(binder.free_text({text_name_, std::nullopt, spec.text == ParameterUse::Required}));
    }
    // finish runs after both parameters have had their chance to claim options, so only options
    // neither claimed are left for it.
    auto bound = binder.finish();
    if (!bound.ok()) return err(bound.error().to_error());
    return values;
}

Result<void, Error> TokenAndTextMetrics::write(std::size_t variant, const TokenAndText& values,
                                               const Whitelist& whitelist, std::string& out) const {
    std::vector<WrittenOption> options;
    // Only present parameters are written. A token whose position lies beyond the whitelist fails
    // here, before anything is appended to out.
    if (values.token) {
        const auto symbol = OMBRELIX_TRY(whitelist.symbol_at(*values.token));
        options.push_back({"token", std::string(symbol.text())});
    }
    if (values.text) options.push_back({text_name_, std::string(values.text->view())});
    write_metric_with_options(out, variants_[variant].metric, std::move(options));
    return {};
}

// A presence flag is written only for Optional parameters; for Required ones the variant index
// already implies presence. With the pool table, total_fees with a token at position 2 writes 5,
// true, 2, while total_volume with that token writes 3, 2.
void TokenAndTextMetrics::hash(std::size_t variant, const TokenAndText& values, FieldHasher& hasher) const noexcept {
    const auto& spec = variants_[variant];
    hasher.write_u64(variant);
    if (spec.token == ParameterUse::Optional) hasher.write_bool(values.token.has_value());
    if (values.token) values.token->hash_into(hasher);
    if (spec.text == ParameterUse::Optional) hasher.write_bool(values.text.has_value());
    if (values.text) hasher.write_text(values.text->view());
}

std::string TokenAndTextMetrics::debug_text(std::size_t variant, const TokenAndText& values) const {
    const auto& spec = variants_[variant];
    std::string out(spec.name);
    // Parameterless variants print only their name, e.g. "DexSpot", with no braces.
    if (spec.token == ParameterUse::Absent && spec.text == ParameterUse::Absent) return out;
    // Optional members show Some(..) or None; a Required member that is missing from values prints
    // plain None.
    const auto member = [](ParameterUse use, const auto& value) -> std::string {
        if (use == ParameterUse::Optional) return value ? "Some(" + value->debug_text() + ")" : "None";
        return value ? value->debug_text() : "None";
    };
    // For example, TokenAmount with token 1 and no position gives "TokenAmount { token:
    // WhitelistIndex(1, PhantomData<TokenSymbol>), position: None }".
    out += " { ";
    if (spec.token != ParameterUse::Absent) {
        out += "token: " + member(spec.token, values.token);
        if (spec.text != ParameterUse::Absent) out += ", ";
    }
    if (spec.text != ParameterUse::Absent) {
        out += std::string(text_name_) + ": " + member(spec.text, values.text);
    }
    out += " }";
    return out;
}

}  // namespace ombrelix::fields
