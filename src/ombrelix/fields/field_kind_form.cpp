// The stored forms of the global, common, actor-any-protocol and actor-variable fields.
#include <variant>

#include "ombrelix/fields/actor_any_protocol_field.hpp"
#include "ombrelix/fields/actor_variable.hpp"
#include "ombrelix/fields/common_field.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::fields {
namespace {

// Empty payload of the unit variants. ActorAnyProtocolForm holds four Unit alternatives that can
// be told apart only by index, so they are built with emplace<N> and never by type.
struct Unit {};

// GlobalField: the unit variants "CurrentTime" and "LastUpdate".
const record::EnumDesc& global_field_desc() {
    // The function-local static builds the descriptor once, on first use, and record_read and
    // record_write then share it.
    static const auto desc = record::EnumBuilder<GlobalField::Kind>("GlobalField")
                                 .unit("CurrentTime", GlobalField::Kind::CurrentTime)
                                 .unit("LastUpdate", GlobalField::Kind::LastUpdate)
                                 .build();
    return desc;
}

// CommonField: the one struct variant "MarketSpot" {pair}.
struct MarketSpotForm {
    TokenIdPair pair;
};
const record::RecordDesc& describe(record::Tag<MarketSpotForm>) {
    static const auto desc =
        record::RecordBuilder<MarketSpotForm>("MarketSpot").field("pair", &MarketSpotForm::pair).build();
    return desc;
}
// A variant with one alternative makes the codec write CommonField as an enumeration with one
// struct variant rather than as a bare record.
struct CommonFieldForm : std::variant<MarketSpotForm> {
    using variant::variant;
};
const record::EnumDesc& describe(record::Tag<CommonFieldForm>) {
    static const auto desc =
        record::EnumBuilder<CommonFieldForm>("CommonField").struct_variant<0>("MarketSpot").build();
    return desc;
}

// ActorAnyProtocolField: the struct variant "WalletHoldings" {token}, then four unit variants.
struct WalletHoldingsForm {
    WhitelistIndex token;
};
const record::RecordDesc& describe(record::Tag<WalletHoldingsForm>) {
    static const auto desc =
        record::RecordBuilder<WalletHoldingsForm>("WalletHoldings").field("token", &WalletHoldingsForm::token).build();
    return desc;
}
// record_read casts the variant index straight to ActorAnyProtocolField::Kind. The alternatives
// must therefore stay in Kind's numeric order, with WalletHoldings first and the four unit kinds
// after it.
struct ActorAnyProtocolForm : std::variant<WalletHoldingsForm, Unit, Unit, Unit, Unit> {
    using variant::variant;
};
const record::EnumDesc& describe(record::Tag<ActorAnyProtocolForm>) {
    // An immediately invoked lambda fills the builder step by step, because each variant name
    // comes from ActorAnyProtocolField::variant_name and not from a literal.
    static const auto desc = [] {
        record::EnumBuilder<ActorAnyProtocolForm> builder("ActorAnyProtocolField");
        using K = ActorAnyProtocolField::Kind;
        builder.struct_variant<0>(std::string(ActorAnyProtocolField::variant_name(K::WalletHoldings)));
        builder.unit<1>(std::string(ActorAnyProtocolField::variant_name(K::NetPosition)));
        builder.unit<2>(std::string(ActorAnyProtocolField::variant_name(K::TotalHolding)));
        builder.unit<3>(std::string(ActorAnyProtocolField::variant_name(K::Pnl)));
        builder.unit<4>(std::string(ActorAnyProtocolField::variant_name(K::TotalFees)));
        return builder.build();
    }();
    return desc;
}

}  // namespace

record::Status record_read(record::Reader& r, GlobalField& out) {
    out.kind = OMBRELIX_TRY(record::read_enum<GlobalField::Kind>(r, global_field_desc()));
    return {};
}
void record_write(record::Writer& w, const GlobalField& value) {
    record::write_enum(w, global_field_desc(), &value.kind);
}

record::Status record_read(record::Reader& r, CommonField& out) {
    CommonFieldForm form;
    OMBRELIX_TRY(record::Codec<CommonFieldForm>::read(r, form));
    // The form has only one alternative, so std::get<0> finds the MarketSpot payload.
    out.pair = std::get<0>(form).pair;
    return {};
}
void record_write(record::Writer& w, const CommonField& value) {
    record::Codec<CommonFieldForm>::write(w, CommonFieldForm(MarketSpotForm{value.pair}));
}

record::Status record_read(record::Reader& r, ActorAnyProtocolField& out) {
    ActorAnyProtocolForm form;
    OMBRELIX_TRY(record::Codec<ActorAnyProtocolForm>::read(r, form));
    out.kind = static_cast<ActorAnyProtocolField::Kind>(form.index());
    // The token is cleared first, so an out object that is reused does not keep a token from an
    // earlier read when the variant read now is a unit kind.
    out.token.reset();
    if (const auto* holdings = std::get_if<0>(&form)) out.token = holdings->token;
    return {};
}
void record_write(record::Writer& w, const ActorAnyProtocolField& value) {
    ActorAnyProtocolForm form;
    switch (value.kind) {
        case ActorAnyProtocolField::Kind::WalletHoldings:
            // A WalletHoldings value without a token is written with a default-constructed
            // WhitelistIndex. Reading that record back sets token to that default and not to
            // empty.
            form.emplace<0>(WalletHoldingsForm{value.token.value_or(WhitelistIndex{})});
            break;
        case ActorAnyProtocolField::Kind::NetPosition: form.emplace<1>(); break;
        case ActorAnyProtocolField::Kind::TotalHolding: form.emplace<2>(); break;
        case ActorAnyProtocolField::Kind::Pnl: form.emplace<3>(); break;
        case ActorAnyProtocolField::Kind::TotalFees: form.emplace<4>(); break;
    }
    record::Codec<ActorAnyProtocolForm>::write(w, form);
}

// ActorVariable: a one-element record around the name, which the formats write as the name alone.
Result<ActorVariable, record::ReadError> record_read(record::Reader& r, record::Tag<ActorVariable>) {
    // Reads the bare identifier and wraps it, matching the way record_write emits the name alone.
    return ActorVariable{OMBRELIX_TRY(record::read_new<core::Identifier>(r))};
}
void record_write(record::Writer& w, const ActorVariable& value) {
    record::Codec<core::Identifier>::write(w, value.name);
}

}  // namespace ombrelix::fields
