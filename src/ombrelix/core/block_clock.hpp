#pragma once
// The time of the simulated chain as the layers below the simulator read it (expressions, pool metrics,
// price processes): the time of any block, the run's first time, and the block being worked on. The
// simulator's clock implements it; a lower layer takes a `const BlockClock&` and never sees the simulator.
#include <cstdint>
#include <optional>
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/signed_duration.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::core {

class BlockClock {
public:
    virtual ~BlockClock() = default;

    // The block being worked on.
    virtual std::uint64_t current_block() const = 0;
    // The time of a block, or why there is none (a block before the first known block, ...). The
    // simulator's own error stays reachable as the error's source.
    virtual Result<record::UtcDateTime, Error> timestamp_at(std::uint64_t block) const = 0;
    // The time of the first block the clock knows: the time base of the blocks it has no time for. A
    // clock without one says why.
    virtual Result<record::UtcDateTime, Error> first_block_time() const = 0;
    // The time of the run's first block (with the fallback of timestamp_or_first).
    virtual record::UtcDateTime start_time() const = 0;
    // The stamp of what the clock reads its times from (core::InstanceStamp), or none: two clocks with one
    // stamp give every block the same time, so a reader may carry on with one what it computed from the times
    // of the other. A clock whose times may change gives none.
    virtual std::optional<std::uint64_t> times_stamp() const { return std::nullopt; }

    // The time of a block; a block that has none reads as the first block's time. A clock without a time
    // base fails with "Cannot get the timestamp at the first block" over its reason: never an invented time.
    Result<record::UtcDateTime, Error> time_or_first(std::uint64_t block) const {
        auto time = timestamp_at(block);
        if (time.ok()) return time;
        auto first = first_block_time();
        if (!first.ok()) return err(std::move(first).error().context("Cannot get the timestamp at the first block"));
        return first;
    }
    // The same for readers that cannot fail: the simulator's clocks always have a time base, so its absence
    // is an internal fault.
    record::UtcDateTime timestamp_or_first(std::uint64_t block) const {
        auto time = time_or_first(block);
        if (!time.ok()) panic(time.error().full_chain());
        return *time;
    }

    record::UtcDateTime current_time() const { return timestamp_or_first(current_block()); }
    // From the run's first block to the current one; negative before the first block.
    SignedDuration elapsed_time() const { return SignedDuration::between(current_time(), start_time()); }

protected:
    BlockClock() = default;
    BlockClock(const BlockClock&) = default;
    BlockClock& operator=(const BlockClock&) = default;
};

}  // namespace ombrelix::core
