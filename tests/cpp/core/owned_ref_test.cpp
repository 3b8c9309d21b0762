/*
 * Checks how a shared_ptr value is lent through a guard (OwnedRef or OwnedRefMut) to handles that
 * can outlive it. Handles borrow the value while the guard lives. Once the guard ends, they are
 * poisoned, and borrowing throws an InternalFault carrying kPoisonedText. An access still open
 * when the guard ends keeps the value alive until it closes, and the guard writes kGuardInUseText
 * to stderr instead of waiting. Guards can be moved into a LendingGuard, and a handle on a part of
 * the value shares the whole's lending.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ombrelix/core/owned_ref.hpp"

namespace ombrelix::core {
namespace {

// kept copies a handle out of the block so that it can be tried after the guard ends.
TEST(OwnedRef, HandlesReachTheValueWhileTheGuardLives) {
    auto value = std::make_shared<int>(1);
    std::optional<MutRefHandle<int>> kept;
    {
        OwnedRefMut<int> guard(value);
        auto handle = guard.handle();
        *handle.borrow_mut() = 5;
        auto reader = handle.as_ref();
        {
            auto a = reader.borrow();
            // Two read borrows held together, each seeing 5, so the sum is 10.
            auto b = reader.clone_handle().borrow();  // two readers at once
            EXPECT_EQ(*a + *b, 10);
        }
        kept = handle;
    }
    // The writes went into the value lent out, which the guard leaves intact when it ends.
    EXPECT_EQ(*value, 5);
    EXPECT_TRUE(kept->poisoned());
    try {
        (void)kept->borrow();
        FAIL() << "borrow after the guard ended";
    } catch (const InternalFault& f) {
        EXPECT_STREQ(f.what(), kPoisonedText);
    }
    // A clone of a poisoned handle is poisoned as well.
    EXPECT_THROW((void)kept->clone_handle().borrow_mut(), InternalFault);
}

// Once the guard and handle are gone and the test drops its own pointer, the weak_ptr expires, so
// nothing from the lending still owns the value.
TEST(OwnedRef, GuardEndingAfterEveryHandleLetsGoOfTheValue) {
    auto value = std::make_shared<int>(3);
    const std::weak_ptr<int> watch = value;
    testing::internal::CaptureStderr();
    {
        OwnedRef<int> guard(value);
        {
            auto h = guard.handle();
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // a clean end, nothing reported
    value.reset();
    EXPECT_TRUE(watch.expired());
}

// The moved-into LendingGuard carries the lending on, so the handle works until kept is reset.
TEST(OwnedRef, AGuardMovedIntoALendingGuardEndsTheLendingWithIt) {
    auto value = std::make_shared<int>(4);
    std::optional<LendingGuard> kept;
    std::optional<RefHandle<int>> handle;
    {
        OwnedRef<int> guard(value);
        handle = guard.handle();
        kept.emplace(std::move(guard));
    }  // the moved-from guard ends nothing
    EXPECT_EQ(*handle->borrow(), 4);
    kept.reset();
    EXPECT_TRUE(handle->poisoned());
    EXPECT_THROW((void)handle->borrow(), InternalFault);
}

TEST(OwnedRef, GuardEndingDuringAnAccessKeepsTheValueUntilTheAccessEnds) {
    auto value = std::make_shared<std::string>("lent text, long enough to live on the heap");
    const std::weak_ptr<std::string> watch = value;
    std::optional<RefHandle<std::string>> handle;
    std::optional<ReadAccess<std::string>> access;
    testing::internal::CaptureStderr();
    {
        OwnedRef<std::string> guard(value);
        handle = guard.handle();
        access.emplace(handle->borrow());
    }  // the guard's end does not wait for the access (a wait would never return on this thread)
    // The guard reports one line when an access is still open at its end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kGuardInUseText) + "\n");
    value.reset();  // the engine lets go of its value
    EXPECT_EQ(**access, "lent text, long enough to live on the heap");
    EXPECT_TRUE(handle->poisoned());
    access.reset();
    EXPECT_TRUE(watch.expired());  // the last access let go, though a handle remains
    EXPECT_THROW((void)handle->borrow(), InternalFault);
}

// The reader thread takes a mutable access and holds it across the guard's end. The borrowed flag
// makes sure the access exists before the guard ends. The guard_ended flag makes the reader read
// only after both the guard and the test's pointer are gone. seen == 1000 shows the data stayed
// valid, and the expired watch shows it was freed after the join.
TEST(OwnedRef, AccessOnAnotherThreadOutlivesTheGuard) {
    auto value = std::make_shared<std::string>(1000, 'x');
    const std::weak_ptr<std::string> watch = value;
    std::optional<MutRefHandle<std::string>> handle;
    std::atomic<bool> borrowed{false};
    std::atomic<bool> guard_ended{false};
    std::size_t seen = 0;
    std::thread reader;
    testing::internal::CaptureStderr();
    {
        OwnedRefMut<std::string> guard(value);
        handle = guard.handle();
        reader = std::thread([&] {
            auto access = handle->borrow_mut();
            borrowed = true;
            while (!guard_ended) std::this_thread::yield();
            seen = access->size();
        });
        while (!borrowed) std::this_thread::yield();
    }
    value.reset();
    guard_ended = true;
    reader.join();
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen, 1000u);
    EXPECT_TRUE(watch.expired());
}

struct Whole {
    int first = 1;
    std::string part = "inner";
};
// Projection used as a template argument to part: it returns a reference into the lent Whole.
const std::string& part_of(const Whole& whole) { return whole.part; }

// A part handle is poisoned together with the guard of the whole, and it sees writes made through
// the whole's mutable handle.
TEST(OwnedRef, HandleOnAPartSharesTheLending) {
    auto whole = std::make_shared<Whole>();
    std::optional<RefHandle<std::string>> part;
    {
        OwnedRefMut<Whole> guard(whole);
        part.emplace(guard.handle().as_ref().part<&part_of>());
        EXPECT_EQ(*part->borrow(), "inner");
        guard.handle().borrow_mut()->part = "changed";
        EXPECT_EQ(*part->clone_handle().borrow(), "changed");
    }
    EXPECT_TRUE(part->poisoned());
    EXPECT_THROW((void)part->borrow(), InternalFault);
}

}  // namespace
}  // namespace ombrelix::core
