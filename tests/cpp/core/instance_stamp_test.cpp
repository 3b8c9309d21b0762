#include "ombrelix/core/instance_stamp.hpp"

#include <utility>

#include <gtest/gtest.h>

namespace ombrelix::core {
namespace {

// A copy is another object; a move hands the stamp on with the values and leaves the source a new one.
TEST(InstanceStamp, CopiesGetStampsOfTheirOwnAndMovesHandTheStampOn) {
    InstanceStamp first;
    const InstanceStamp copy = first;
    EXPECT_NE(copy.value(), first.value());
    EXPECT_EQ(copy, first);  // no part of a value
    InstanceStamp assigned;
    assigned = copy;
    EXPECT_NE(assigned.value(), copy.value());

    const std::uint64_t stamp = first.value();
    InstanceStamp moved = std::move(first);
    EXPECT_EQ(moved.value(), stamp);
    EXPECT_NE(first.value(), stamp);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.value(), stamp);
    EXPECT_NE(moved.value(), stamp);
}

}  // namespace
}  // namespace ombrelix::core
