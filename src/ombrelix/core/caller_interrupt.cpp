/*
 * Keeps the installed interrupt query in an atomic global; with none installed, caller_interrupted
 * answers false without calling anything.
 */
#include "ombrelix/core/caller_interrupt.hpp"

#include <atomic>

namespace ombrelix::core {
namespace {

std::atomic<CallerInterruptedQuery> g_query{nullptr};

}  // namespace

void set_caller_interrupted_query(CallerInterruptedQuery query) { g_query.store(query); }

bool caller_interrupted() {
    const auto query = g_query.load(std::memory_order_relaxed);
    return query != nullptr && query();
}

}  // namespace ombrelix::core
