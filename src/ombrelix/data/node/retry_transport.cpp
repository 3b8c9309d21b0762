/*
 * Wraps an inner transport with a client-side rate budget and retries of rate-limit refusals. Each
 * attempt first takes one unit from a token bucket that all callers share under budget_mutex_,
 * then calls the inner transport. A refusal is either HTTP 429 or a single node error with code
 * 429 or -32005. It is retried after the node's Retry-After wait or the fixed initial backoff, up
 * to max_retries retries. Any other answer, success or failure, passes through unchanged.
 */
#include "ombrelix/data/node/retry_transport.hpp"

#include <algorithm>
#include <condition_variable>
#include <thread>

#include <fmt/format.h>

namespace ombrelix::data::node {
namespace {

using Clock = std::chrono::steady_clock;

// A refusal for the rate: its text and the wait the node asks for, if any.
struct RateLimited {
    std::string text;
    std::optional<std::uint32_t> retry_after_seconds;
};

// Only single responses are inspected, so a batch answer is never a refusal. `attempts` is used
// only in the text.
std::optional<RateLimited> rate_limited(const Result<ResponsePacket, TransportError>& answer, int attempts) {
    if (!answer) {
        const TransportError& e = answer.error();
        if (e.kind != TransportError::Kind::HttpStatus || e.http_status != 429) return std::nullopt;
        // On the third attempt this reads "HTTP 429 Too Many Requests after 3 attempts", with the
        // node's Retry-After seconds when the transport has them.
        return RateLimited{fmt::format("HTTP 429 Too Many Requests after {} attempts", attempts),
                           e.retry_after_seconds};
    }
    const auto* single = std::get_if<RpcResponse>(&*answer);
    if (single == nullptr || single->ok()) return std::nullopt;
    const std::int64_t code = single->error().code;
    if (code != 429 && code != -32005) return std::nullopt;
    // A node refusal carries no wait, so the fixed backoff applies.
    return RateLimited{single->error().text(), std::nullopt};
}

}  // namespace

bool wait_unless_stopped(Clock::duration duration, const std::stop_token& stop) {
    // Without a stop source nothing can shorten the wait, so a plain sleep is used.
    if (!stop.stop_possible()) {
        std::this_thread::sleep_for(duration);
        return true;
    }
    // The mutex and condition variable are local and nothing notifies them; only the stop token or
    // the timeout ends the wait.
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    return !woken.wait_for(lock, stop, duration, [] { return false; });
}

// The bucket starts full, so the first units_per_second attempts go out without waiting.
RetryTransport::RetryTransport(std::shared_ptr<Transport> inner, RetrySettings settings)
    : inner_(std::move(inner)), settings_(settings), units_(settings.units_per_second), refilled_(Clock::now()) {}

bool RetryTransport::take_unit(const std::stop_token& stop) {
    for (;;) {
        Clock::duration wait;
        {
            std::lock_guard lock(budget_mutex_);
            const Clock::time_point now = Clock::now();
            const double seconds = std::chrono::duration<double>(now - refilled_).count();
            // The refill is proportional to the elapsed time and capped at one second's worth. At
            // 10 units/s, 0.25 s adds 2.5 units.
            units_ = std::min(settings_.units_per_second, units_ + seconds * settings_.units_per_second);
            refilled_ = now;
            if (units_ >= 1) {
                units_ -= 1;
                return true;
            }
            // This is the time until one whole unit builds up: with 0.4 units at 10 units/s, it is
            // (1 - 0.4) / 10 = 0.06 s.
            wait = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>((1 - units_) / settings_.units_per_second));
        }
        // The lock is released before waiting, so other callers are not held up. After waking, the
        // loop checks again, since another caller may have taken the unit.
        if (!wait_unless_stopped(wait, stop)) return false;
    }
}

Result<ResponsePacket, TransportError> RetryTransport::call(const RequestPacket& request, std::stop_token stop) {
    const auto cancelled = [] {
        return err(TransportError::make(TransportError::Kind::Cancelled, "request abandoned"));
    };
    for (int attempt = 1;; ++attempt) {
        // Every attempt, retries included, costs one unit.
        if (!take_unit(stop)) return cancelled();
        auto answer = inner_->call(request, stop);
        const auto refusal = rate_limited(answer, attempt);
        if (!refusal) return answer;
        // With max_retries 3, attempts 1 to 4 run, and a fourth refusal ends with "Max retries
        // exceeded HTTP 429 Too Many Requests after 4 attempts".
        if (attempt > settings_.max_retries)
            return err(
                TransportError::make(TransportError::Kind::RetriesExceeded, "Max retries exceeded " + refusal->text));
        // When the node gives a Retry-After in seconds, it replaces the fixed backoff. The backoff
        // does not grow from one attempt to the next.
        const auto backoff =
            refusal->retry_after_seconds
                ? std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(*refusal->retry_after_seconds))
                : std::chrono::duration_cast<Clock::duration>(settings_.initial_backoff);
        if (!wait_unless_stopped(backoff, stop)) return cancelled();
    }
}

}  // namespace ombrelix::data::node
