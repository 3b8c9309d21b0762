/*
 * Builds Uniswap V3 pool call data by hand and checks decode_pool_call against the pool ABI.
 * CallData writes a four-byte big-endian selector, then 32-byte words: decimal numbers,
 * two's-complement signed numbers, left-padded addresses, or raw filler for malformed input. The
 * fixture decodes with the ABI object that uniswap_v3_pool_abi returns and compares the decoded
 * arguments as compact JSON. Separate tests cover the selector order, each call's argument layout,
 * the narrowing of words to their declared type, and the length and selector errors.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/data/abi/pool_call_decoder.hpp"
#include "ombrelix/num/int.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::data {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ABI encoding of the test's arguments, one 32-byte word each.
struct CallData {
    Bytes bytes;

    // The selector is written most-significant byte first, e.g. 0x3c8a7d8d becomes 3c 8a 7d 8d.
    // The reservation covers the selector plus eight words.
    explicit CallData(std::uint32_t selector) {
        bytes.reserve(4 + 8 * 32);
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(selector >> shift));
    }
    CallData& u256(std::string_view decimal) { return word(num::U256::parse(decimal).value()); }
    // The signed value is written as its 256-bit two's-complement pattern, e.g. "-1" becomes 32
    // bytes of 0xff.
    CallData& i256(std::string_view decimal) { return word(num::I256::parse(decimal).value().bits_unsigned()); }
    // 12 zero bytes then 20 fill bytes, the left-padded layout of an address word.
    CallData& address(std::uint8_t fill) {
        bytes.insert(bytes.end(), 12, 0);
        bytes.insert(bytes.end(), 20, fill);
        return *this;
    }
    // Writes arbitrary bytes, so a test can build words the encoder would never produce, or
    // truncated call data.
    CallData& raw(std::size_t n, std::uint8_t fill) {
        bytes.insert(bytes.end(), n, fill);
        return *this;
    }

private:
    // Serializes the value big-endian into a 32-byte buffer and appends it.
    CallData& word(const num::U256& v) {
        std::uint8_t w[32];
        v.to_be_bytes(w);
        bytes.insert(bytes.end(), w, w + 32);
        return *this;
    }
};

class PoolCallDecoder : public ::testing::Test {
protected:
    Result<DecodedPoolCall, Error> decode(const Bytes& data) { return decode_pool_call(abi_, data); }
    // The arguments object as compact JSON.
    std::string args_of(const Bytes& data) { return record::to_json(decode(data).value().arguments).value(); }
    std::string failure(const Bytes& data) { return decode(data).error().message(); }

    // Binds a reference to the ABI object behind the pointer that uniswap_v3_pool_abi returns.
    const ContractAbi& abi_ = *uniswap_v3_pool_abi().value();
};

const std::string kAddr11 = "\"0x" + std::string(40, '1') + "\"";

// The indices follow the function names alphabetically, not the order of the ABI.
TEST_F(PoolCallDecoder, TheFourSelectorsInNameOrder) {
    const auto selectors = pool_call_selectors(abi_);
    EXPECT_EQ(selectors[0], (FunctionSelector{0xa3, 0x41, 0x23, 0xa7}));  // burn
    EXPECT_EQ(selectors[1], (FunctionSelector{0x4f, 0x1e, 0xb3, 0xd8}));  // collect
    EXPECT_EQ(selectors[2], (FunctionSelector{0x3c, 0x8a, 0x7d, 0x8d}));  // mint
    EXPECT_EQ(selectors[3], (FunctionSelector{0x12, 0x8a, 0xcb, 0x08}));  // swap
}

// Mint's four static words are recipient, tickLower, tickUpper and amount. The signed ticks come
// back as decimal strings.
TEST_F(PoolCallDecoder, DecodesMintWithOrWithoutItsTrailingData) {
    CallData mint(0x3c8a7d8d);
    mint.address(0x11).i256("-407010").i256("541540").u256("1703339482550942");
    const std::string expected =
        R"({"recipient":)" + kAddr11 + R"(,"tickLower":"-407010","tickUpper":"541540","amount":"1703339482550942"})";
    const DecodedPoolCall call = decode(mint.bytes).value();
    EXPECT_EQ(call.function->name, "mint");
    EXPECT_EQ(call.kind, PoolCallKind::Mint);
    EXPECT_EQ(record::to_json(call.arguments).value(), expected);
    // The dynamic `data` argument (offset, length, content) after the four words is not read.
    mint.u256("160").u256("3").raw(32, 0xab);
    EXPECT_EQ(args_of(mint.bytes), expected);
}

TEST_F(PoolCallDecoder, DecodesBurnSwapAndCollect) {
    CallData burn(0xa34123a7);
    burn.i256("-192590").i256("-189990").u256("0");
    EXPECT_EQ(args_of(burn.bytes), R"({"tickLower":"-192590","tickUpper":"-189990","amount":"0"})");

    CallData swap(0x128acb08);
    swap.address(0x11).u256("2").i256("-25549490672756").u256("4295128740");
    // Any non-zero word is true.
    EXPECT_EQ(args_of(swap.bytes),
              R"({"recipient":)" + kAddr11 +
                  R"(,"zeroForOne":true,"amountSpecified":"-25549490672756","sqrtPriceLimitX96":"4295128740"})");

    CallData collect(0x4f1eb3d8);
    collect.address(0x11).i256("-192590").i256("-189990").u256("1854123549784282689045322").u256("992474589509599");
    const DecodedPoolCall call = decode(collect.bytes).value();
    EXPECT_EQ(call.kind, PoolCallKind::Collect);
    EXPECT_EQ(pool_call_name(call.kind), "Collect");
    EXPECT_EQ(record::to_json(call.arguments).value(),
              R"({"recipient":)" + kAddr11 +
                  R"(,"tickLower":"-192590","tickUpper":"-189990","amount0Requested":"1854123549784282689045322",)"
                  R"("amount1Requested":"992474589509599"})");
}

// Each word is narrowed to its declared type's low bytes. An all-0xff uint160 gives 2^160 - 1, and
// an all-0xff address word gives forty f digits.
TEST_F(PoolCallDecoder, ReadsOnlyTheLowBytesOfEachWord) {
    CallData swap(0x128acb08);
    swap.raw(32, 0xff)   // an address word with non-zero upper bytes
        .u256("0")       // false
        .u256("0")       // zero prints as 0
        .raw(32, 0xff);  // uint160: the low 20 bytes only
    EXPECT_EQ(args_of(swap.bytes), R"({"recipient":"0x)" + std::string(40, 'f') +
                                       R"(","zeroForOne":false,"amountSpecified":"0",)"
                                       R"("sqrtPriceLimitX96":"1461501637330902918203684832716283019655932542975"})");

    CallData burn(0xa34123a7);
    // tickLower's low three bytes ff ff ff give -1. tickUpper's low bytes 80 00 00 give -2^23 =
    // -8388608. The all-0xff amount gives 2^128 - 1.
    burn.raw(32, 0xff).raw(29, 0).raw(1, 0x80).raw(2, 0).raw(32, 0xff);
    EXPECT_EQ(args_of(burn.bytes),
              R"({"tickLower":"-1","tickUpper":"-8388608","amount":"340282366920938463463374607431768211455"})");

    CallData swap_min(0x128acb08);
    // amountSpecified is 0x80 followed by 31 zero bytes, the int256 minimum -2^255, read as the
    // third argument (index 2).
    swap_min.address(0).u256("1").raw(1, 0x80).raw(31, 0).u256("0");
    EXPECT_EQ(decode(swap_min.bytes).value().arguments.value(2).text(),
              "-57896044618658097711785492504343953926634992332820282019728792003956564819968");
}

// Every call needs 4 selector bytes. Mint needs 4 + 4 × 32 = 132 bytes and is given 4 + 32 + 32 +
// 32 + 31 = 131. Collect needs 4 + 5 × 32 = 164. The flash case uses a selector the ABI matches
// but the decoder does not handle.
TEST_F(PoolCallDecoder, FailuresNameTheShortOrUnknownCall) {
    EXPECT_EQ(failure({0x3c, 0x8a, 0x7d}), "Call data too short: 3 bytes, need 4");
    EXPECT_EQ(failure({}), "Call data too short: 0 bytes, need 4");
    EXPECT_EQ(failure(CallData(0xdeadbeef).bytes), "Cannot match function selector 0xdeadbeef");
    EXPECT_EQ(failure(CallData(0x490e6cbc).u256("1").bytes), "Function flash not supported");
    EXPECT_EQ(failure(CallData(0x3c8a7d8d).address(1).u256("1").u256("2").raw(31, 0).bytes),
              "Call data too short for mint: 131 bytes, need 132");
    EXPECT_EQ(failure(CallData(0x4f1eb3d8).bytes), "Call data too short for collect: 4 bytes, need 164");
}

}  // namespace
}  // namespace ombrelix::data
