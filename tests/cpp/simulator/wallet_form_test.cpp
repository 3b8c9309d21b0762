/*
 * Pins down the stored forms of a Wallet: the named and positional MessagePack and JSON layouts,
 * and how NaN amounts, NaN floats and large liquidity are written. Fixtures build one known
 * wallet, and its exact JSON text is kept as a constant so writing and reading can both be checked
 * against it. Metadata bytes read only after a PickleReading allowing pickles has been made;
 * without one, every form fails with a fixed refusal message. The last tests cover reader errors
 * and the three-field TokenMetadata record.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/pickle_reading.hpp"
#include "ombrelix/simulator/wallet_form.hpp"
#include "simulator/engine_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;
using record::Bytes;

// Concatenates the pieces' raw characters, so an expected byte sequence can mix escape bytes with
// readable field names.
Bytes text_bytes(std::initializer_list<std::string_view> pieces) {
    Bytes out;
    for (std::string_view piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

// Yields "no error" on success, otherwise the reader's message, so failures compare as strings.
std::string json_error(std::string_view json) {
    auto wallet = record::from_json<Wallet>(json);
    return wallet.ok() ? "no error" : wallet.error().message;
}

uniswap_v3::LPTokenUniv3 position_one() {
    // Positional fields follow the JSON order in kAliceJson: id, lower and upper tick, liquidity
    // digits, pool name, the two fee-growth values and the two empty owed lists.
    return uniswap_v3::LPTokenUniv3{"1", -600, 600, num::BigUint::from_digits({1000}), "pool", 0.0, 0.0, {}, {}};
}

Wallet alice_wallet() {
    Wallet wallet{.actor_name = ident("alice")};
    wallet.holdings.emplace(token("USDC"), amount("100.5"));
    wallet.erc721_tokens.push_back(position_one());
    return wallet;
}

// Fields are written in declaration order. The USDC holding appears as a type-tagged unscaled
// decimal string, and liquidity 1000 appears as a one-element digit list.
constexpr std::string_view kAliceJson =
    R"({"holdings":{"USDC":{"type":"Unscaled","value":"100.5"}},"tokens_metadata":{},"erc721_tokens":[{"token_id":"1",)"
    R"("tick_lower":-600,"tick_upper":600,"liquidity":[1000],"pool_name":"pool","fee_growth_inside_0_last_x128":0.0,)"
    R"("fee_growth_inside_1_last_x128":0.0,"tokens_owed_0":[],"tokens_owed_1":[]}],"actor_name":"alice",)"
    R"("mapping_token_ids":{},"user_metadata_store":{}})";

TEST(WalletRecord, EmptyWalletInNamedMessagePack) {
    const Wallet empty{.actor_name = ident("a")};
    // In the named layout each field is written as its name string followed by its value, in the
    // same order as the JSON form.
    const Bytes expected = text_bytes({"\x86",
                                       "\xa8",
                                       "holdings",
                                       "\x80",
                                       "\xaf",
                                       "tokens_metadata",
                                       "\x80",
                                       "\xad",
                                       "erc721_tokens",
                                       "\x90",
                                       "\xaa",
                                       "actor_name",
                                       "\xa1",
                                       "a",
                                       "\xb1",
                                       "mapping_token_ids",
                                       "\x80",
                                       "\xb3",
                                       "user_metadata_store",
                                       "\x80"});
    const Bytes packed = record::to_msgpack(empty, record::MsgpackLayout{.named = true});
    EXPECT_EQ(packed, expected);
    EXPECT_EQ(record::from_msgpack<Wallet>(packed).value(), empty);
    // The default layout starts with a different header: the positional form, without field names.
    EXPECT_EQ(record::to_msgpack(empty)[0], 0x96);
    // Keys may be the fields' positions; a key above 5 is skipped, a nil key refused.
    const Bytes by_position = {0x86, 0x00, 0x80, 0x01, 0x80, 0x02, 0x90, 0x03, 0xa1, 'a', 0x04, 0x80, 0x05, 0x80};
    EXPECT_EQ(record::from_msgpack<Wallet>(by_position).value(), empty);
    Bytes extra = by_position;
    // The header's count grows by one to cover the key and value appended next.
    extra[0] = 0x87;
    extra.insert(extra.end(), {0x09, 0xc3});
    EXPECT_EQ(record::from_msgpack<Wallet>(extra).value(), empty);
    Bytes nil_key = by_position;
    // Only the first key is replaced, so the reader fails on a field identifier rather than on a
    // value.
    nil_key[1] = 0xc0;
    EXPECT_NE(record::from_msgpack<Wallet>(nil_key).error().message.find("expected field identifier"),
              std::string::npos);
}

TEST(WalletRecord, JsonForm) {
    EXPECT_EQ(record::to_json(alice_wallet()).value(), kAliceJson);
    EXPECT_EQ(record::from_json<Wallet>(kAliceJson).value(), alice_wallet());
}

TEST(WalletRecord, IssuedIdsInBothFormats) {
    Wallet wallet = alice_wallet();
    wallet.erc721_tokens[0].token_id = "42";
    // Two allocations for the same id and pool give "42_#1" and "42_#2". The position's id is
    // changed first so that a position with id 42 in "pool" exists.
    ASSERT_TRUE(wallet.allocate_token_id("42", "pool").ok());
    ASSERT_TRUE(wallet.allocate_token_id("42", "pool").ok());
    wallet.user_metadata_store.emplace("note", PickledMetadata{{0, 255}});
    // Made before the reads below, which contain metadata bytes and are refused without it, as the
    // next test shows.
    const PickleReading pickles(true);

    const std::string json = record::to_json(wallet).value();
    // The keys of mapping_token_ids are (id, pool) pairs, which JSON object keys cannot hold, so
    // the map is written as a list of [key, value] pairs.
    EXPECT_NE(json.find(R"("mapping_token_ids":[[["42","pool"],["42_#1","42_#2"]]])"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("user_metadata_store":{"note":[0,255]})"), std::string::npos) << json;
    EXPECT_EQ(record::from_json<Wallet>(json).value(), wallet);

    const Bytes named = record::to_msgpack(wallet, record::MsgpackLayout{.named = true});
    EXPECT_EQ(record::from_msgpack<Wallet>(named).value(), wallet);
    // The keyed form reads from JSON too, as long as its keys are pairs.
    EXPECT_EQ(json_error(R"({"holdings":{},"tokens_metadata":{},"erc721_tokens":[],"actor_name":"a",)"
                         R"("mapping_token_ids":{"42":["42_#1"]},"user_metadata_store":{}})"),
              "invalid type: string \"42\", expected a tuple of size 2");
}

// Metadata bytes are pickles, which run code when Python unpickles them: read only where the caller trusts
// the text, in every form of the wallet, and then marked as admitted.
TEST(WalletRecord, MetadataBytesAreReadOnlyWherePicklesAreAllowed) {
    Wallet wallet = alice_wallet();
    wallet.user_metadata_store.emplace("note", PickledMetadata{{128, 4}});
    const std::string named_json = record::to_json(wallet).value();
    // The six fields by position are holdings, tokens_metadata, erc721_tokens, actor_name,
    // mapping_token_ids and user_metadata_store; only the metadata is filled.
    const std::string in_sequence = R"([{},{},[],"alice",{},{"note":[128,4]}])";
    const Bytes named = record::to_msgpack(wallet, record::MsgpackLayout{.named = true});
    const Bytes plain = record::to_msgpack(wallet);
    // Matched as a prefix only, since the error text may go on after this sentence.
    const std::string refused =
        "the text holds pickled Python objects; pass allow_pickle=True only for texts you trust";

    EXPECT_EQ(json_error(named_json).substr(0, refused.size()), refused);
    EXPECT_EQ(json_error(in_sequence).substr(0, refused.size()), refused);
    EXPECT_EQ(record::from_msgpack<Wallet>(named).error().message.substr(0, refused.size()), refused);
    EXPECT_EQ(record::from_msgpack<Wallet>(plain).error().message.substr(0, refused.size()), refused);
    EXPECT_EQ(json_error(R"([{},{},[],"alice",{},{}])"), "no error");  // no metadata: nothing to refuse

    const PickleReading pickles(true);
    for (const Wallet& read :
         {record::from_json<Wallet>(named_json).value(), record::from_msgpack<Wallet>(named).value(),
          record::from_msgpack<Wallet>(plain).value()}) {
        // These reads equal the original although their admitted flag differs from it, so Wallet
        // equality, as these checks expect, leaves that flag out.
        EXPECT_EQ(read, wallet);
        EXPECT_TRUE(read.user_metadata_store.at("note").admitted);
    }
    EXPECT_TRUE(record::from_json<Wallet>(in_sequence).value().user_metadata_store.at("note").admitted);
    EXPECT_FALSE(wallet.user_metadata_store.at("note").admitted);  // made here, not by a metadata object
}

TEST(WalletRecord, ValueForms) {
    Wallet wallet = alice_wallet();
    wallet.holdings[token("USDC")] = Amount{num::Decimal::nan()};
    // Liquidity is written as base-2^32 digits, lowest first, so 2^32 + 5 becomes [5,1].
    wallet.erc721_tokens[0].liquidity = *num::BigUint::parse("4294967301");  // 2^32 + 5
    wallet.erc721_tokens[0].fee_growth_inside_0_last_x128 = std::nan("");
    const std::string json = record::to_json(wallet).value();
    // A NaN amount stays a decimal string, while a NaN float is written as null and read back as
    // NaN.
    EXPECT_NE(json.find(R"("USDC":{"type":"Unscaled","value":"NaN"})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("liquidity":[5,1])"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("fee_growth_inside_0_last_x128":null)"), std::string::npos) << json;
    const Wallet back = record::from_json<Wallet>(json).value();
    EXPECT_TRUE(back.balance(token("USDC")).inner.is_nan());
    EXPECT_EQ(back.erc721_tokens[0].liquidity, wallet.erc721_tokens[0].liquidity);
    EXPECT_TRUE(std::isnan(back.erc721_tokens[0].fee_growth_inside_0_last_x128));
}

TEST(WalletRecord, ReadingRules) {
    const std::string base(kAliceJson);
    const auto without = [&](std::string_view key) {
        // Finds the comma before the key, then the next `,"` after the key's colon, and cuts the
        // text between them. This relies on the removed value holding no `,"`.
        const auto from = base.find(",\"" + std::string(key) + "\"");
        const auto to = base.find(",\"", from + 1 + key.size() + 3);
        // When no field follows, the cut runs to the end, so the closing brace is put back.
        return base.substr(0, from) + (to == std::string::npos ? "}" : base.substr(to));
    };
    EXPECT_EQ(json_error(without("user_metadata_store")), "missing field `user_metadata_store`");
    // Dropping base's first brace lets an unknown key go in front; it is skipped, and the rest
    // reads as alice's wallet.
    EXPECT_EQ(record::from_json<Wallet>("{\"extra\":[1,2]," + base.substr(1)).value(), alice_wallet());
    // Five positional elements are one short of the six fields.
    EXPECT_EQ(json_error(R"([{},{},[],"a",{}])"), "invalid length 5, expected struct Wallet with 6 elements");
    // Holdings must carry the Unscaled tag; a Scaled one is refused.
    EXPECT_EQ(json_error(R"({"holdings":{"USDC":{"type":"Scaled","value":"1"}},"tokens_metadata":{},)"
                         R"("erc721_tokens":[],"actor_name":"a","mapping_token_ids":{},"user_metadata_store":{}})"),
              "expected Unscaled, found Scaled");
    const std::string digit_name = R"({"holdings":{},"tokens_metadata":{},"erc721_tokens":[],"actor_name":"1a",)"
                                   R"("mapping_token_ids":{},"user_metadata_store":{}})";
    // The actor name goes through Identifier::create, so its error text comes through unchanged.
    EXPECT_EQ(json_error(digit_name), core::Identifier::create("1a").error().text());
    EXPECT_EQ(json_error("\"wallet\""), "invalid type: string \"wallet\", expected struct Wallet");
    // A MessagePack bin is a list of small integers.
    EXPECT_EQ(record::from_msgpack<Wallet>(Bytes{0xc4, 0x00}).error().message,
              "invalid length 0, expected struct Wallet with 6 elements");
}

TEST(WalletRecord, TokenMetadataForms) {
    const TokenMetadata usdc = metadata("USDC", 6);
    // The fixture's name is the symbol plus " coin".
    EXPECT_EQ(record::to_json(usdc).value(), R"({"name":"USDC coin","symbol":"USDC","decimals":6})");
    // The named and plain layouts start with different headers for the same three fields.
    EXPECT_EQ(record::to_msgpack(usdc, record::MsgpackLayout{.named = true})[0], 0x83);
    EXPECT_EQ(record::to_msgpack(usdc)[0], 0x93);
    EXPECT_EQ(record::from_json<TokenMetadata>(R"(["USDC coin","USDC",6])").value(), usdc);
    EXPECT_EQ(record::from_json<TokenMetadata>(R"({"name":"x","symbol":"USDC"})").error().message,
              "missing field `decimals`");
    EXPECT_EQ(record::from_json<TokenMetadata>(R"(["x","USDC"])").error().message,
              "invalid length 2, expected struct TokenMetadata with 3 elements");
    // Symbol and decimals are checked on read: "A/B" is refused, and so is 256 decimals.
    EXPECT_FALSE(record::from_json<TokenMetadata>(R"(["x","A/B",6])").ok());
    EXPECT_FALSE(record::from_json<TokenMetadata>(R"(["x","USDC",256])").ok());
}

}  // namespace
}  // namespace ombrelix::simulator
