/*
 * Checks that user warnings come out in the order given and only once, and that a queue nobody
 * reads keeps fewer than it was given.
 */
#include "ombrelix/util/user_warning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrelix::util {
namespace {

TEST(UserWarning, TakenInOrderOnce) {
    open_user_warning_queue();
    // Empties anything left in the queue by earlier tests in the same process.
    take_user_warnings();
    EXPECT_FALSE(user_warnings_waiting());
    warn_user("ombrelix::test", "first");
    warn_user("ombrelix::test", "second");
    EXPECT_TRUE(user_warnings_waiting());
    EXPECT_EQ(take_user_warnings(), (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(user_warnings_waiting());
    EXPECT_TRUE(take_user_warnings().empty());
}

TEST(UserWarning, AnUnreadQueueStopsGrowing) {
    open_user_warning_queue();
    for (int i = 0; i < 10'000; ++i) warn_user("ombrelix::test", "again");
    const std::vector<std::string> kept = take_user_warnings();
    EXPECT_FALSE(kept.empty());
    // Only requires that some warnings, but not all 10,000, are kept.
    EXPECT_LT(kept.size(), 10'000u);
}

}  // namespace
}  // namespace ombrelix::util
