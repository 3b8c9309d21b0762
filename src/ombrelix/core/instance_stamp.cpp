/*
 * Draws stamps from one process-wide atomic counter: the first call returns 1, the next 2, and so
 * on.
 */
#include "ombrelix/core/instance_stamp.hpp"

#include <atomic>

namespace ombrelix::core {

std::uint64_t InstanceStamp::next() noexcept {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace ombrelix::core
