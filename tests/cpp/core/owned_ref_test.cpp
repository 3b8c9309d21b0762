#include <gtest/gtest.h>

#include "ombrelix/core/owned_ref.hpp"

namespace ombrelix::core {
namespace {

TEST(OwnedRef, HandlesReachTheValueWhileTheGuardLives) {
    int value = 1;
    std::optional<MutRefHandle<int>> kept;
    {
        OwnedRefMut<int> guard(value);
        auto handle = guard.handle();
        *handle.borrow_mut() = 5;
        auto reader = handle.as_ref();
        {
            auto a = reader.borrow();
            auto b = reader.clone_handle().borrow();  // two readers at once
            EXPECT_EQ(*a + *b, 10);
        }
        kept = handle;
    }
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(kept->poisoned());
    try {
        (void)kept->borrow();
        FAIL() << "borrow after the guard ended";
    } catch (const InternalFault& f) {
        EXPECT_STREQ(f.what(), kPoisonedText);
    }
    EXPECT_THROW((void)kept->clone_handle().borrow_mut(), InternalFault);
}

TEST(OwnedRef, GuardOutlivingAllHandles) {
    int value = 3;
    OwnedRef<int> guard(value);
    { auto h = guard.handle(); }
    SUCCEED();
}

}  // namespace
}  // namespace ombrelix::core
