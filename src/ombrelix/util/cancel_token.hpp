#pragma once
// A cancellation request shared between the thread that waits on an operation and any thread that wants it
// stopped (a Python caller pressing Ctrl-C). Operations register what stops their current wait; `cancel()`
// runs it at once, or at registration when the token was cancelled before.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace ombrelix::util {

class CancelToken {
public:
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        // Once this returns, the callback is not running and never runs.
        ~Registration();

    private:
        friend class CancelToken;
        Registration(CancelToken* token, std::uint64_t id) : token_(token), id_(id) {}
        CancelToken* token_ = nullptr;
        std::uint64_t id_ = 0;
    };

    CancelToken() = default;
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    // Thread-safe and idempotent: the first call runs every registered callback once.
    void cancel();
    bool is_cancelled() const { return cancelled_.load(std::memory_order_acquire); }

    // `stop` runs on the cancelling thread (or here, when the token is cancelled already). It must not
    // register or drop registrations of this token.
    [[nodiscard]] Registration on_cancel(std::function<void()> stop);

private:
    void remove(std::uint64_t id);

    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::map<std::uint64_t, std::function<void()>> callbacks_;
    std::uint64_t next_id_ = 1;
};

}  // namespace ombrelix::util
