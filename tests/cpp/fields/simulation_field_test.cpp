/*
 * Tests SimulationField and DynField. Equality and hashing depend on the wrapper kind, the field
 * type, the variant and the option values, while addresses that differ only in case are treated as
 * the same. Copies of a SimulationField share one field object, which outlives the original. Debug
 * texts follow a nested struct-and-tuple form. The typed views return a value only when both the
 * wrapper and the field type match.
 */
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "ombrelix/fields/actor_any_protocol_field.hpp"
#include "ombrelix/fields/actor_uniswap_v3_field.hpp"
#include "ombrelix/fields/actor_variable.hpp"
#include "ombrelix/fields/common_field.hpp"
#include "ombrelix/fields/config_field.hpp"
#include "ombrelix/fields/field_view.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/fields/uniswap_v3_field.hpp"

namespace ombrelix::fields {
namespace {

// Dereferences create() directly, so only text that create accepts may be passed.
core::IdentifierOrAddr key(std::string_view text) { return *core::IdentifierOrAddr::create(text); }

TEST(SimulationField, EqualityAndHashing) {
    const DynField spot = DynField::make(FieldUniswapV3{FieldUniswapV3::Kind::DexSpot, {}});
    // These keys differ only in letter case, yet the fields compare equal and hash alike.
    const SimulationField lower(ProtocolField{spot, key("0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed")});
    const SimulationField upper(ProtocolField{DynField::make(FieldUniswapV3{FieldUniswapV3::Kind::DexSpot, {}}),
                                              key("0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED")});
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(lower.hash(), upper.hash());

    // The same DynField inside a BaseField instead of a ProtocolField is a different
    // SimulationField, so the wrapper kind is part of equality.
    const SimulationField base(BaseField{spot});
    EXPECT_NE(base, lower);

    // Unit variants of different kinds with the same name are different fields.
    const DynField pool_fees = DynField::make(FieldUniswapV3{FieldUniswapV3::Kind::TotalFees, {}});
    const DynField actor_fees = DynField::make(FieldActorUniswapV3{FieldActorUniswapV3::Kind::TotalFees, {}});
    const DynField all_fees = DynField::make(ActorAnyProtocolField{ActorAnyProtocolField::Kind::TotalFees, {}});
    EXPECT_FALSE(pool_fees == actor_fees);
    EXPECT_FALSE(actor_fees == all_fees);
    EXPECT_FALSE(pool_fees == DynField::make(FieldUniswapV3{FieldUniswapV3::Kind::TotalFees, {WhitelistIndex{0}, {}}}));
    EXPECT_FALSE(DynField::make(GlobalField{GlobalField::Kind::CurrentTime}) ==
                 DynField::make(GlobalField{GlobalField::Kind::LastUpdate}));

    // Builds TokenAmount with token index 1 and an optional position text. An empty position is a
    // set value, so it differs from no position.
    const auto amount = [](std::optional<std::string_view> position) {
        TokenAndText params{WhitelistIndex{1}, {}};
        if (position) params.text = core::SharedStr(*position);
        return DynField::make(FieldActorUniswapV3{FieldActorUniswapV3::Kind::TokenAmount, params});
    };
    EXPECT_TRUE(amount(std::nullopt) == amount(std::nullopt));
    EXPECT_FALSE(amount("p1") == amount("p2"));
    EXPECT_FALSE(amount("") == amount(std::nullopt));

    // upper equals lower, so the set of three keeps two elements.
    std::unordered_set<SimulationField> set{lower, upper, base};
    EXPECT_EQ(set.size(), 2u);
}

TEST(SimulationField, CopiesShareTheFieldObject) {
    std::optional<SimulationField> first(
        SimulationField(BaseField{DynField::make(GlobalField{GlobalField::Kind::LastUpdate})}));
    // The copy holds the same field object, as the equal addresses show. After first is reset,
    // that object is still readable through the copy, so it is shared rather than owned by one
    // SimulationField.
    const SimulationField copy = *first;
    EXPECT_EQ(&copy.field().object(), &first->field().object());
    first.reset();
    EXPECT_EQ(copy.field().as<GlobalField>()->kind, GlobalField::Kind::LastUpdate);
}

// Debug texts wrap every value in its type name, so changing a nested type's debug form changes
// these strings.
TEST(SimulationField, DebugTexts) {
    const SimulationField pool(
        ProtocolField{DynField::make(FieldUniswapV3{FieldUniswapV3::Kind::TotalFees, {}}), key("pool_a")});
    EXPECT_EQ(pool.debug_text(),
              "ProtocolField { field: DynField(TotalFees { token: None }), "
              "protocol: Identifier(Identifier(SharedStr(\"pool_a\"))) }");
    const SimulationField actor(
        ActorProtocolField{DynField::make(FieldActorUniswapV3{FieldActorUniswapV3::Kind::TokenAmount,
                                                              {WhitelistIndex{1}, core::SharedStr("p1")}}),
                           key("0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed"), *core::Identifier::create("alice")});
    EXPECT_EQ(actor.debug_text(),
              "ActorProtocolField { field: DynField(TokenAmount { token: WhitelistIndex(1, PhantomData<TokenSymbol>), "
              "position: Some(SharedStr(\"p1\")) }), protocol: Address(EthAddress(SharedStr("
              "\"0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed\"))), actor: Identifier(SharedStr(\"alice\")) }");
    // Unset optional values print as None, or are left out where a kind has no such option.
    // ConfigField lists its options in order, with NoValue shown as None.
    const struct {
        DynField field;
        std::string debug;
    } kinds[] = {
        {DynField::make(GlobalField{GlobalField::Kind::CurrentTime}), "DynField(CurrentTime)"},
        {DynField::make(CommonField{{WhitelistIndex{1}, WhitelistIndex{0}}}),
         "DynField(MarketSpot { pair: TokenIdPair { base: WhitelistIndex(1, PhantomData<TokenSymbol>), "
         "quote: WhitelistIndex(0, PhantomData<TokenSymbol>) } })"},
        {DynField::make(ActorAnyProtocolField::wallet_holdings(WhitelistIndex{0})),
         "DynField(WalletHoldings { token: WhitelistIndex(0, PhantomData<TokenSymbol>) })"},
        {DynField::make(ActorAnyProtocolField{ActorAnyProtocolField::Kind::Pnl, {}}), "DynField(Pnl)"},
        {DynField::make(ActorVariable{*core::Identifier::create("cash")}),
         "DynField(ActorVariable(Identifier(SharedStr(\"cash\"))))"},
        {DynField::make(
             FieldUniswapV3{FieldUniswapV3::Kind::TickLiquidityNet, {std::nullopt, core::SharedStr("-600")}}),
         "DynField(TickLiquidityNet { tick: SharedStr(\"-600\") })"},
        {DynField::make(FieldActorUniswapV3{FieldActorUniswapV3::Kind::InRange, {}}),
         "DynField(InRange { position: None })"},
        {DynField::make(ConfigField{3, {WhitelistIndex{0}, NoValue{}, core::SharedStr("p1")}}),
         "DynField(ConfigField { index: 3, options: [TokenId(WhitelistIndex(0, PhantomData<TokenSymbol>)), None, "
         "String(SharedStr(\"p1\"))] })"},
    };
    for (const auto& k : kinds) EXPECT_EQ(k.field.debug_text(), k.debug);
}

TEST(SimulationField, TypedViews) {
    // In the view, variant is 1, base position is 1, and protocol is the "common" key. The same
    // field inside an ActorProtocolField gives no view.
    const DynField spot = DynField::make(CommonField{{WhitelistIndex{1}, WhitelistIndex{0}}});
    const SimulationField common(ProtocolField{spot, key("common")});
    const auto view = common_view(common);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->variant, 1u);
    EXPECT_EQ(view->field.pair.base.position, 1u);
    EXPECT_EQ(view->protocol->text(), "common");
    EXPECT_FALSE(common_view(SimulationField(ActorProtocolField{spot, key("common"), *core::Identifier::create("a")})));

    const SimulationField holdings(
        ActorProtocolField{DynField::make(ActorAnyProtocolField::wallet_holdings(WhitelistIndex{0})), key("all"),
                           *core::Identifier::create("alice")});
    // The view needs both an ActorProtocolField wrapper and an ActorAnyProtocolField field. A
    // BaseField fails, and so does another actor field type on "all".
    const auto actor = actor_any_protocol_view(holdings);
    ASSERT_TRUE(actor.has_value());
    EXPECT_EQ(actor->actor->text(), "alice");
    EXPECT_FALSE(actor_any_protocol_view(SimulationField(BaseField{DynField::make(GlobalField{})})));
    EXPECT_FALSE(actor_any_protocol_view(SimulationField(
        ActorProtocolField{DynField::make(FieldActorUniswapV3{}), key("all"), *core::Identifier::create("alice")})));
}

// Addresses inside ConfigField options compare and hash by their bytes, so differences in letter
// case do not matter.
TEST(SimulationField, ConfigFieldValuesCompareAddressesByBytes) {
    const auto address = [](std::string_view text) {
        return DynField::make(ConfigField{0, {*core::EthAddress::create(text)}});
    };
    const auto lower = address("0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed");
    const auto upper = address("0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED");
    EXPECT_TRUE(lower == upper);
    const SimulationField a(BaseField{lower}), b(BaseField{upper});
    EXPECT_EQ(a.hash(), b.hash());
    // One NoValue option differs from an empty option list, so the number of options is part of
    // equality.
    EXPECT_FALSE(DynField::make(ConfigField{0, {NoValue{}}}) == DynField::make(ConfigField{0, {}}));
}

}  // namespace
}  // namespace ombrelix::fields
