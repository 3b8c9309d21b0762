// The stored forms of the core value types and revertible containers.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/core/block_number.hpp"
#include "ombrelix/core/empty_state.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/eth_address.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/revertible_map.hpp"
#include "ombrelix/core/revertible_ordered_map.hpp"
#include "ombrelix/core/revertible_vec.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::core {
namespace {

// The same address in upper and lower case, used to check that EthAddr normalizes case.
const std::string kUpper = "0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED";
const std::string kLower = "0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed";

// Returns "ok" or the read error, whose text ends with the JSON line and column.
template <class T>
std::string json_error(std::string_view text) {
    auto r = record::from_json<T>(text);
    return r ? "ok" : r.error().text();
}

// The validated types have no empty value: readers build them, so an invalid one cannot exist.
static_assert(!std::is_default_constructible_v<Identifier>);
static_assert(!std::is_default_constructible_v<TokenSymbol>);
static_assert(!std::is_default_constructible_v<EthAddress>);
static_assert(!std::is_default_constructible_v<IdentifierOrAddr>);
static_assert(!std::is_default_constructible_v<TokenSymbolPair>);
// Nor has a pair of them (a plain "no", not a compile error); a pair of numbers starts at zero.
static_assert(!std::is_default_constructible_v<Pair<TokenSymbol>>);
// Both members of a number pair are value-initialized, so this check runs at compile time.
static_assert(Pair<double>{}.first == 0.0 && Pair<std::uint8_t>{}.second == 0);

TEST(CoreRecords, TextTypesAreBareStringsReadThroughTheirConstructors) {
    // Text types are stored as bare JSON strings, not as one-field records.
    EXPECT_EQ(record::to_json(Identifier::create("pool_1").value()).value(), "\"pool_1\"");
    EXPECT_EQ(record::from_json<Identifier>("\"pool_1\"").value().text(), "pool_1");
    EXPECT_EQ(record::from_json<TokenSymbol>("\"USD Coin\"").value().text(), "USD Coin");
    EXPECT_EQ(record::to_json(TokenSymbolPair::parse("ETH/USDC").value()).value(), "\"ETH/USDC\"");
    EXPECT_EQ(record::from_json<TokenSymbolPair>("\"ETH/USDC\"").value().quote().text(), "USDC");
    EXPECT_EQ(record::to_json(EthAddress::create(kUpper).value()).value(), "\"" + kUpper + "\"");  // case kept
    // A text that passes the address pattern reads as the address alternative rather than as an
    // identifier.
    EXPECT_TRUE(record::from_json<IdentifierOrAddr>("\"" + kUpper + "\"").value().is_address());
    EXPECT_EQ(record::from_json<SharedStr>("\"text\"").value().view(), "text");
    EXPECT_EQ(record::to_json(SharedStr("text")).value(), "\"text\"");

    // Bytes that are UTF-8 are text too.
    const record::Bytes bin = {0xc4, 0x03, 'a', '_', '1'};
    // 0xc4 0x03 is a MessagePack bin 8 header for 3 bytes, here "a_1".
    EXPECT_EQ(record::from_msgpack<Identifier>(bin).value().text(), "a_1");
}

TEST(CoreRecords, RejectedTextsAreReadErrorsWithTheConstructorsText) {
    // The constructor's own message is kept, followed by the JSON position just after the closing
    // quote: "9a" with its quotes ends at column 4.
    EXPECT_EQ(json_error<Identifier>("\"9a\""),
              "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n at line 1 column 4");
    EXPECT_EQ(json_error<TokenSymbol>("\"a/b\""), "[0]: does not match pattern /^[^/]+$/\n at line 1 column 5");
    EXPECT_EQ(json_error<TokenSymbolPair>("\"ETH/ETH\""),
              "Tokens in token pair ETH/ETH cannot be the same at line 1 column 9");
    EXPECT_EQ(json_error<EthAddress>("\"0x12\""),
              "The address 0x12 should be a valid crypto address (^0x[0-9a-fA-F]{40}$) at line 1 column 6");
    EXPECT_EQ(json_error<IdentifierOrAddr>("\"0x12\""),
              "The address 0x12 should be a valid crypto address (^0x[0-9a-fA-F]{40}$) at line 1 column 6");
    EXPECT_EQ(json_error<Identifier>("5"), "invalid type: integer `5`, expected a string at line 1 column 1");
    // 0xff can never occur in UTF-8, so this one-byte bin value fails to read as text.
    const record::Bytes not_utf8 = {0xc4, 0x01, 0xff};
    EXPECT_FALSE(record::from_msgpack<Identifier>(not_utf8));
}

TEST(CoreRecords, EthAddrIsLowerCaseTextOrTwentyBytes) {
    const EthAddr addr = EthAddr::parse(kUpper).value();
    // Upper-case input is written back in lower case, unlike EthAddress, which keeps case.
    EXPECT_EQ(record::to_json(addr).value(), "\"" + kLower + "\"");
    const record::Bytes packed = record::to_msgpack(addr);
    // MessagePack gets the 20 raw bytes behind a bin 8 header (0xc4, length 0x14), 22 bytes in
    // all; packed[2] is the first address byte.
    ASSERT_EQ(packed.size(), 22u);
    EXPECT_EQ(packed[0], 0xc4);
    EXPECT_EQ(packed[1], 0x14);
    EXPECT_EQ(packed[2], 0x5a);
    EXPECT_EQ(record::from_msgpack<EthAddr>(packed).value(), addr);
    EXPECT_EQ(record::from_json<EthAddr>("\"" + kUpper + "\"").value(), addr);
}

TEST(CoreRecords, OneFieldTupleRecords) {
    // A one-field tuple record reads from the bare integer or from a one-element array. Negative
    // numbers saturate to 0, and floats and strings are rejected.
    EXPECT_EQ(record::to_json(BlockNumber{17000000}).value(), "17000000");
    EXPECT_EQ(record::from_json<BlockNumber>("17000000").value(), BlockNumber{17000000});
    EXPECT_EQ(record::from_json<BlockNumber>("[5]").value(), BlockNumber{5});
    EXPECT_EQ(json_error<BlockNumber>("[]"),
              "invalid length 0, expected tuple struct BlockNumber with 1 element at line 1 column 2");
    EXPECT_EQ(record::from_json<BlockNumber>("-1").value(), BlockNumber{0});
    EXPECT_EQ(json_error<BlockNumber>("3.5"),
              "invalid type: floating point `3.5`, expected integer with support for saturating semantics at line 1 "
              "column 3");
    EXPECT_EQ(json_error<BlockNumber>("\"16\""),
              "invalid type: string \"16\", expected integer with support for saturating semantics at line 1 column 4");
    EXPECT_EQ(record::from_json<SharedStr>("[\"x\"]").value().view(), "x");
    EXPECT_EQ(json_error<SharedStr>("[]"),
              "invalid length 0, expected tuple struct SharedStr with 1 element at line 1 column 2");
}

TEST(CoreRecords, EmptyStateIsAUnitRecord) {
    // A unit record is JSON null and MessagePack nil (0xc0).
    EXPECT_EQ(record::to_json(EmptyState{}).value(), "null");
    EXPECT_EQ(record::to_msgpack(EmptyState{}), record::Bytes{0xc0});
    EXPECT_TRUE(record::from_json<EmptyState>("null"));
    EXPECT_EQ(json_error<EmptyState>("1"),
              "invalid type: integer `1`, expected unit struct EmptyState at line 1 column 1");
}

// Test record holding a revertible map and a revertible ordered map of revertible vectors, to
// check how these containers are stored.
struct Holder {
    RevertibleMap<std::string, Identifier> names;
    RevertibleOrderedMap<std::string, RevertibleVec<std::int64_t>> lists;
    friend bool operator==(const Holder&, const Holder&) = default;
};
// Found by tag dispatch. The static local builds the description once and hands out the same
// reference on every call.
const record::RecordDesc& describe(record::Tag<Holder>) {
    static const auto desc =
        record::RecordBuilder<Holder>("Holder").field("names", &Holder::names).field("lists", &Holder::lists).build();
    return desc;
}

TEST(CoreRecords, RevertibleContainersAreStoredAsTheirPlainContainers) {
    Holder holder;
    holder.names.emplace("a", Identifier::create("x").value());
    holder.lists["b"] = {1, 2};
    // "a" is inserted after "b" but written first, since the ordered map writes its keys in sorted
    // order.
    holder.lists["a"] = {};
    const std::string json = record::to_json(holder).value();
    EXPECT_EQ(json, R"({"names":{"a":"x"},"lists":{"a":[],"b":[1,2]}})");
    EXPECT_EQ(record::from_json<Holder>(json).value(), holder);
    // The same record must survive a round trip through both JSON and MessagePack.
    EXPECT_EQ(record::from_msgpack<Holder>(record::to_msgpack(holder)).value(), holder);
}

}  // namespace
}  // namespace ombrelix::core
