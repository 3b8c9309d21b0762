/*
 * Implements the memo's lookup path: look in the current generation, then in the previous one, and
 * hash only when both miss. Every result not already current is inserted, and insert retires the
 * current generation once a limit is reached. One mutex guards the maps and counters, so computed
 * and current_size take it too.
 */
#include "ombrelix/evm/keccak_memo.hpp"

#include <new>
#include <string_view>

#include "ombrelix/evm/builtin_frame.hpp"

namespace ombrelix::evm {

KeccakMemo::KeccakMemo(std::uint64_t max_entries, std::uint64_t max_key_bytes)
    : max_entries_(max_entries), max_key_bytes_(max_key_bytes) {}

util::Hash256 KeccakMemo::digest(std::span<const std::uint8_t> input) {
    const std::string_view view(reinterpret_cast<const char*>(input.data()), input.size());
    std::lock_guard lock(mutex_);
    try {
        // A hit in the current generation returns without inserting, so no counter moves.
        if (auto it = current_.find(view); it != current_.end()) return it->second;
        util::Hash256 digest;
        if (auto it = previous_.find(view); it != previous_.end()) {
            digest = it->second;
        } else {
            digest = util::keccak256(input);
            ++computed_;
        }
        insert(view, digest);
        return digest;
    } catch (const std::bad_alloc&) {
        die("memory allocation failed");
    }
}

void KeccakMemo::insert(std::string_view key, const util::Hash256& digest) {
    key_bytes_ += key.size();
    current_.emplace(std::string(key), digest);
    // insertions_ counts entries before this one. With max_entries 3, the third new key retires a
    // generation of three, itself included.
    if (insertions_ + 1 >= max_entries_ || key_bytes_ >= max_key_bytes_) {
        previous_ = std::move(current_);
        current_ = Generation{};
        insertions_ = 0;
        key_bytes_ = 0;
    } else {
        ++insertions_;
    }
}

std::uint64_t KeccakMemo::computed() const {
    std::lock_guard lock(mutex_);
    return computed_;
}

std::size_t KeccakMemo::current_size() const {
    std::lock_guard lock(mutex_);
    return current_.size();
}

KeccakMemo& keccak_memo() {
    static KeccakMemo memo;
    return memo;
}

}  // namespace ombrelix::evm
