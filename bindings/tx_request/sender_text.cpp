/*
 * Caches EIP-55 texts in one process-wide map guarded by a mutex. A lookup holds the lock only to
 * search. On a miss the checksum is computed outside the lock, then stored under it; once the map
 * holds kMaxKept entries it is emptied before the insert.
 */
#include "bindings/tx_request/sender_text.hpp"

#include <mutex>
#include <unordered_map>

#include "ombrelix/util/eip55.hpp"

namespace ombrelix::bindings {
namespace {

constexpr std::size_t kMaxKept = 4096;

struct Texts {
    std::mutex lock;
    std::unordered_map<core::EthAddr, std::string> by_address;
};

Texts& texts() {
    static Texts* kept = new Texts();  // never destroyed: callers may run while the process exits
    return *kept;
}

}  // namespace

std::string sender_text(const core::EthAddr& address) {
    Texts& kept = texts();
    {
        const std::lock_guard lock(kept.lock);
        if (const auto found = kept.by_address.find(address); found != kept.by_address.end()) return found->second;
    }
    std::string text = util::eip55_text(address);
    const std::lock_guard lock(kept.lock);
    // Two threads that miss on the same address both compute the text; emplace keeps the first,
    // and both return equal texts.
    if (kept.by_address.size() >= kMaxKept) kept.by_address.clear();
    kept.by_address.emplace(address, text);
    return text;
}

}  // namespace ombrelix::bindings
