#pragma once
// Keccak-256 digests of KECCAK256 inputs, remembered across calls. Two generations: new entries go into the
// current one, which is retired whole once it reaches its entry or key-byte limit; an entry found only in
// the previous generation is copied forward. So the memo holds at most two generations, and an input not
// asked for again is forgotten after about two limits of further insertions.
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ombrelix/util/keccak256.hpp"

namespace ombrelix::evm {

class KeccakMemo {
public:
    static constexpr std::uint64_t default_max_entries = 1'000'001;
    // 2 x 1,000,001 inputs of 10 KiB would hold 20 GB: key bytes bound a generation too.
    static constexpr std::uint64_t default_max_key_bytes = std::uint64_t{64} << 20;

    explicit KeccakMemo(std::uint64_t max_entries = default_max_entries,
                        std::uint64_t max_key_bytes = default_max_key_bytes);

    // The digest of `input`; the lock is held from the lookup to the insertion, hashing included.
    util::Hash256 digest(std::span<const std::uint8_t> input);

    // How many digests were computed rather than found (for tests and benchmarks).
    std::uint64_t computed() const;
    // Entries of the current generation.
    std::size_t current_size() const;

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    // Lookups by string_view: a hit copies nothing.
    using Generation = std::unordered_map<std::string, util::Hash256, KeyHash, std::equal_to<>>;
    void insert(std::string_view key, const util::Hash256& digest);

    const std::uint64_t max_entries_;
    const std::uint64_t max_key_bytes_;
    mutable std::mutex mutex_;
    Generation current_;
    Generation previous_;
    std::uint64_t insertions_ = 0;
    std::uint64_t key_bytes_ = 0;
    std::uint64_t computed_ = 0;
};

// The process-wide memo of KECCAK256, created on first use.
KeccakMemo& keccak_memo();

}  // namespace ombrelix::evm
