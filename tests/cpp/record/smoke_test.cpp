/*
 * Round-trips one BlockRow through JSON and MessagePack. It checks the exact JSON text, including
 * the timestamp in RFC 3339 form, and that both decoded rows equal the original.
 */
#include <gtest/gtest.h>

#include "test_records.hpp"

using namespace rectest;

TEST(RecordSmoke, BlockRowRoundTrip) {
    BlockRow row{17000000, *record::parse_rfc3339("2023-04-01T12:00:00Z")};
    const std::string json = record::to_json(row);
    EXPECT_EQ(json, R"({"number":17000000,"timestamp":"2023-04-01T12:00:00Z"})");
    auto back = record::from_json<BlockRow>(json);
    ASSERT_TRUE(back.ok()) << back.error().text();
    EXPECT_EQ(*back, row);
    const record::Bytes mp = record::to_msgpack(row);
    auto back2 = record::from_msgpack<BlockRow>(mp);
    ASSERT_TRUE(back2.ok()) << back2.error().text();
    EXPECT_EQ(*back2, row);
}
