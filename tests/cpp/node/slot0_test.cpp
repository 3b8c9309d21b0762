#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/data/node/slot0.hpp"

namespace ombrelix::data::node {
namespace {

// Seven good words: price 2^96, tick 10, 1, 2, 3, fee protocol 0, unlocked.
std::vector<std::uint8_t> good_words() {
    std::vector<std::uint8_t> data(224, 0);
    data[31 - 12] = 1;  // 2^96
    data[63] = 10;
    data[95] = 1;
    data[127] = 2;
    data[159] = 3;
    data[223] = 1;
    return data;
}

std::string decode_error(const std::vector<std::uint8_t>& data) {
    auto r = decode_slot0_return(data);
    return r.ok() ? "(decoded)" : r.error().message();
}

TEST(Slot0, CallDataIsTheSelectorAlone) {
    CallRequest request{core::EthAddr{}, {1, 2, 3, 4, 5, 6}};
    EXPECT_EQ(encode_slot0_call(request).data, (std::vector<std::uint8_t>{0x38, 0x50, 0xc7, 0xbd}));
}

TEST(Slot0, DecodesTheSevenWords) {
    const Slot0Return r = decode_slot0_return(good_words()).value();
    EXPECT_EQ(r.sqrtPriceX96, num::U160(1) << 96);
    EXPECT_EQ(r.tick, 10);
    EXPECT_EQ(r.observationIndex, 1);
    EXPECT_EQ(r.observationCardinality, 2);
    EXPECT_EQ(r.observationCardinalityNext, 3);
    EXPECT_EQ(r.feeProtocol, 0);
    EXPECT_TRUE(r.unlocked);
}

TEST(Slot0, LengthsOtherThan224Fail) {
    auto data = good_words();
    data.pop_back();
    EXPECT_EQ(decode_error(data), "ABI decoding failed: buffer overrun while deserializing");
    data = good_words();
    data.resize(256, 0);
    EXPECT_EQ(decode_error(data), "ABI decoding failed: reserialization did not match original");
}

TEST(Slot0, EveryWordKeepsItsTypesHighBytes) {
    auto negative = good_words();
    std::fill(negative.begin() + 32, negative.begin() + 61, 0xff);
    negative[61] = 0xff, negative[62] = 0xff, negative[63] = 0x9c;
    EXPECT_EQ(decode_slot0_return(negative).value().tick, -100);

    auto unsigned_tick = good_words();
    unsigned_tick[61] = 0xff, unsigned_tick[62] = 0xff, unsigned_tick[63] = 0x9c;
    const std::string message = decode_error(unsigned_tick);
    const std::string prefix = "type check failed for (uint160,int24,uint16,uint16,uint16,uint8,bool) with data: ";
    ASSERT_EQ(message.substr(0, prefix.size()), prefix);
    EXPECT_EQ(message.size(), prefix.size() + 448);
    EXPECT_EQ(message.substr(prefix.size() + 122, 6), "ffff9c");

    auto fee = good_words();
    fee[191] = 0x44;
    EXPECT_EQ(decode_slot0_return(fee).value().feeProtocol, 68);
    auto unlocked = good_words();
    unlocked[223] = 0x02;
    EXPECT_TRUE(decode_slot0_return(unlocked).value().unlocked);

    for (std::size_t byte : {0, 11, 93, 125, 157, 190, 222}) {
        auto data = good_words();
        data[byte] = 1;
        EXPECT_EQ(decode_error(data).substr(0, 17), "type check failed") << byte;
    }
}

}  // namespace
}  // namespace ombrelix::data::node
