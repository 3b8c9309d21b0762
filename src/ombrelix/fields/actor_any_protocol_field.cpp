/*
 * Maps the "all"-protocol actor fields to and from their metric texts. A constant table, indexed
 * by the numeric value of Kind, gives each kind its variant name and metric text. parse_metric
 * finds the kind by metric text, binds a token option only for WalletHoldings, and lets the binder
 * check the identifier's options. write_metric turns the token back into its whitelist symbol as
 * an option.
 */
#include "ombrelix/fields/actor_any_protocol_field.hpp"

#include <array>

#include "ombrelix/fields/option_binder.hpp"
#include "ombrelix/fields/unknown_field.hpp"

namespace ombrelix::fields {
namespace {

struct Variant {
    std::string_view name;
    std::string_view metric;
};
// Lookups cast Kind to an index into this table, so the entries must stay in the enum's order and
// be kVariantCount long.
constexpr std::array<Variant, ActorAnyProtocolField::kVariantCount> kVariants{{
    {"WalletHoldings", "wallet_holdings"},
    {"NetPosition", "net_position"},
    {"TotalHolding", "total_holding"},
    {"Pnl", "pnl"},
    {"TotalFees", "total_fees"},
}};

}  // namespace

std::string_view ActorAnyProtocolField::variant_name(Kind kind) noexcept {
    return kVariants[static_cast<std::size_t>(kind)].name;
}
std::string_view ActorAnyProtocolField::metric(Kind kind) noexcept {
    return kVariants[static_cast<std::size_t>(kind)].metric;
}

std::string ActorAnyProtocolField::debug_text() const {
    std::string out(variant_name(kind));
    if (token) out += " { token: " + token->debug_text() + " }";
    return out;
}

Result<ActorAnyProtocolField, Error> ActorAnyProtocolField::parse_metric(std::string_view metric,
                                                                         const core::ComposedIdentifier& name,
                                                                         const Whitelist& whitelist) {
    std::size_t index = 0;
    while (index < kVariants.size() && kVariants[index].metric != metric) ++index;
    // The search reached the end without a match, so the text names no known metric and becomes an
    // UnknownField error.
    if (index == kVariants.size()) return err(UnknownField{std::string(metric)}.to_error());

    ActorAnyProtocolField field{static_cast<ActorAnyProtocolField::Kind>(index), std::nullopt};
    OptionBinder binder(name);
    if (field.kind == ActorAnyProtocolField::Kind::WalletHoldings) {
        // Only WalletHoldings binds a token, which keeps `token` present for that kind alone.
        field.token = OMBRELIX_TRY(binder.token({"token", 0, true}, whitelist));
    }
    // The binder checks the identifier's options after binding, and any error it reports is
    // returned as an Error.
    auto bound = binder.finish();
    if (!bound.ok()) return err(bound.error().to_error());
    return field;
}

Result<void, Error> ActorAnyProtocolField::write_metric(const Whitelist& whitelist, std::string& out) const {
    std::vector<WrittenOption> options;
    if (token) {
        // A failed symbol lookup returns before anything is written, leaving `out` unchanged.
        const auto symbol = OMBRELIX_TRY(whitelist.symbol_at(*token));
        options.push_back({"token", std::string(symbol.text())});
    }
    write_metric_with_options(out, metric(kind), std::move(options));
    return {};
}

}  // namespace ombrelix::fields
