/*
 * Computes and lists the values of the fields the simulator owns. evaluate_common_or_wallet_field
 * resolves a field's whitelist indices to token symbols, then reads the spot oracle and the
 * address book's wallets through a CoreFieldContext. enumerate_core_fields walks the same fields
 * as CoreFieldShapes, which build or recognise the concrete SimulationField on the
 * pseudo-protocols "all" and "common" only when asked. decimal_of turns the floats from the oracle
 * and the wallets into decimals, or into no value.
 */
#include "ombrelix/simulator/core_field_values.hpp"

#include <cmath>

#include "ombrelix/fields/field_view.hpp"

namespace ombrelix::simulator {
namespace {

using fields::ActorAnyProtocolField;

// Both identifiers are built once. Any name other than "all" gives "common", and create() must
// succeed for both names since its value is taken directly.
const core::IdentifierOrAddr& pseudo_protocol(std::string_view name) {
    static const core::IdentifierOrAddr all = core::IdentifierOrAddr::create("all").value();
    static const core::IdentifierOrAddr common = core::IdentifierOrAddr::create("common").value();
    return name == "all" ? all : common;
}

CoreFieldValue value(std::optional<num::Decimal> v) { return {CoreFieldValue::Kind::Value, std::move(v)}; }

// Null when the actor has no address in the book, or when that address has no wallet.
const Wallet* wallet_of(const AddressBook& book, const core::Identifier& actor) {
    const auto address = book.address_of(actor);
    return address ? book.wallet(*address) : nullptr;
}

// A whitelist index with no symbol fails the field. A price without a decimal form still gives the
// Value kind, with its value absent.
Result<CoreFieldValue, Error> market_spot(const fields::CommonField& field, const CoreFieldContext& c) {
    const core::TokenSymbol base = OMBRELIX_TRY(c.common_whitelist.symbol_at(field.pair.base));
    const core::TokenSymbol quote = OMBRELIX_TRY(c.common_whitelist.symbol_at(field.pair.quote));
    auto price = c.spot_oracle.get_price(base, quote, c.clock, c.block);
    if (!price.ok()) return err(std::move(price).error().into_error());
    return value(decimal_of(*price));
}

Result<CoreFieldValue, Error> wallet_holdings(const ActorAnyProtocolField& field, const core::Identifier& actor,
                                              const CoreFieldContext& c) {
    const Wallet* wallet = wallet_of(c.address_book, actor);
    // NoValue here, unlike net_position, which reports zero for an actor without a wallet.
    if (wallet == nullptr) return CoreFieldValue{CoreFieldValue::Kind::NoValue, std::nullopt};
    const core::TokenSymbol symbol = OMBRELIX_TRY(c.actor_whitelist.symbol_at(*field.token));
    return value(decimal_of(wallet->balance_of_float(symbol)));
}

// amount / 10^decimals * price, absent when any step has no decimal.
std::optional<num::Decimal> holding_value(const num::Decimal& amount, std::uint8_t decimals, double price) {
    // For amount 2500000, decimals 6 and price 2.0: the scale is 1000000, the quantity 2.5 and the
    // result 5.0. No value results if pow10 fails for these decimals, the amount is NaN, or the
    // division or product fails.
    const auto scale = num::Decimal::pow10(decimals);
    if (!scale || amount.is_nan()) return std::nullopt;
    const auto quantity = amount.checked_div(*scale);
    const auto unit_price = decimal_of(price);
    if (!quantity || !unit_price) return std::nullopt;
    return quantity->checked_mul(*unit_price);
}

Result<CoreFieldValue, Error> net_position(const core::Identifier& actor, const CoreFieldContext& c) {
    const Wallet* wallet = wallet_of(c.address_book, actor);
    if (wallet == nullptr) return value(num::Decimal());
    // total starts at zero. Once a product has no decimal, total becomes absent and stays absent
    // for every remaining holding, so the field's value is absent.
    std::optional<num::Decimal> total = num::Decimal();
    for (const auto& [symbol, amount] : wallet->holdings) {
        auto price = c.spot_oracle.get_spot_price(symbol, c.clock, c.block);
        // A holding the oracle cannot price is skipped before its metadata is looked up, so only
        // priced holdings need metadata.
        if (!price.ok()) continue;
        const auto metadata = wallet->tokens_metadata.find(symbol);
        if (metadata == wallet->tokens_metadata.end()) {
            return err(Error("Token " + std::string(symbol.text()) + " metadata not initialized in actor " +
                             std::string(actor.text()) + " wallet"));
        }
        const auto product = holding_value(amount.inner, metadata->second.decimals, *price);
        total = total && product ? total->checked_add(*product) : std::nullopt;
    }
    return value(total);
}

}  // namespace

std::optional<num::Decimal> decimal_of(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    // from_f64 can still yield NaN for a finite input, and that is reported as absent too.
    const num::Decimal d = num::Decimal::from_f64(v);
    if (d.is_nan()) return std::nullopt;
    return d;
}

Result<CoreFieldValue, Error> evaluate_common_or_wallet_field(const fields::SimulationField& field,
                                                              const CoreFieldContext& context) {
    // Common fields are tried first. An actor field of any kind other than WalletHoldings and
    // NetPosition, and any other field, falls through to NotHandled.
    if (const auto spot = fields::common_view(field)) return market_spot(spot->field, context);
    if (const auto own = fields::actor_any_protocol_view(field)) {
        switch (own->field.kind) {
            case ActorAnyProtocolField::Kind::WalletHoldings: return wallet_holdings(own->field, *own->actor, context);
            case ActorAnyProtocolField::Kind::NetPosition: return net_position(*own->actor, context);
            default: break;
        }
    }
    return CoreFieldValue{};
}

fields::SimulationField CoreFieldShape::make() const {
    if (const auto* own = std::get_if<ActorAnyProtocolField>(&field_)) {
        // The actor pointer stored by actor_field is dereferenced here, so the actor passed there
        // must outlive the shape.
        return fields::ActorProtocolField{fields::DynField::make(*own), pseudo_protocol("all"), *actor_};
    }
    return fields::ProtocolField{fields::DynField::make(std::get<fields::CommonField>(field_)),
                                 pseudo_protocol("common")};
}

bool CoreFieldShape::names(const fields::SimulationField& field) const {
    if (const auto* own = std::get_if<ActorAnyProtocolField>(&field_)) {
        const auto view = fields::actor_any_protocol_view(field);
        // Compares against what make() would give without building it: the same field, the same
        // pseudo-protocol, and for an actor field the same actor.
        return view && view->field == *own && *view->protocol == pseudo_protocol("all") && *view->actor == *actor_;
    }
    const auto view = fields::common_view(field);
    return view && view->field == std::get<fields::CommonField>(field_) && *view->protocol == pseudo_protocol("common");
}

Result<void, Error> enumerate_core_fields(const std::vector<core::Identifier>& actors, const CoreFieldContext& c,
                                          const std::function<Result<void, Error>(const CoreFieldShape&)>& visit) {
    for (const core::Identifier& actor : actors) {
        // Net position comes first for every actor, even one without a wallet, whose value is then
        // zero.
        OMBRELIX_TRY(visit(CoreFieldShape::actor_field({ActorAnyProtocolField::Kind::NetPosition, {}}, actor)));
        const Wallet* wallet = wallet_of(c.address_book, actor);
        if (wallet == nullptr) continue;
        for (const auto& [symbol, amount] : wallet->holdings) {
            auto index = c.actor_whitelist.index_of(symbol.text());
            // Holdings of tokens missing from the actor whitelist are left out without an error.
            if (!index.ok()) continue;
            OMBRELIX_TRY(visit(CoreFieldShape::actor_field(ActorAnyProtocolField::wallet_holdings(*index), actor)));
        }
    }

    std::vector<fields::WhitelistIndex> listed;
    for (const core::TokenSymbol& token : c.spot_oracle.tokens) {
        if (auto index = c.common_whitelist.index_of(token.text()); index.ok()) listed.push_back(*index);
    }
    // Every pair i<j yields both directions. With listed tokens A, B, C the order is A/B, B/A,
    // A/C, C/A, B/C, C/B: six fields, n(n-1) in general. A single listed token yields none.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        for (std::size_t j = i + 1; j < listed.size(); ++j) {
            OMBRELIX_TRY(visit(CoreFieldShape::market_spot(fields::CommonField{{listed[i], listed[j]}})));
            OMBRELIX_TRY(visit(CoreFieldShape::market_spot(fields::CommonField{{listed[j], listed[i]}})));
        }
    }
    return {};
}

}  // namespace ombrelix::simulator
