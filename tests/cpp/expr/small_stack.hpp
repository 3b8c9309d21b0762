#pragma once
// Runs a piece of work on a thread of its own with a small stack (the smallest a host thread may have:
// 512 KiB), to show that deep inputs fail or succeed without exhausting it.
#include <pthread.h>

#include <cstddef>
#include <functional>

#include <gtest/gtest.h>

namespace ombrelix::expr::testing {

// AddressSanitizer pads every stack frame with guard zones; the same depth needs several times the room. g++
// announces it with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMBRELIX_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(OMBRELIX_TEST_ADDRESS_SANITIZER)
inline constexpr std::size_t kStackScale = 8;
#else
inline constexpr std::size_t kStackScale = 1;
#endif

inline constexpr std::size_t kSmallStack = 512 * 1024;

inline void run_on_small_stack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kSmallStack * kStackScale), 0);
    pthread_t thread;
    auto* task = new std::function<void()>(work);
    const int created = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* work_on_thread = static_cast<std::function<void()>*>(argument);
            (*work_on_thread)();
            delete work_on_thread;
            return nullptr;
        },
        task);
    pthread_attr_destroy(&attributes);
    if (created != 0) delete task;
    ASSERT_EQ(created, 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

}  // namespace ombrelix::expr::testing
