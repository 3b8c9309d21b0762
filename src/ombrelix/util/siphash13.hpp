#pragma once
// SipHash-1-3 (one compression round per block, three finalisation rounds), keyed by two 64-bit words.
// Cache file names and other hashes that must stay the same from one process to the next use it with
// fixed keys.
#include <cstdint>
#include <span>
#include <string_view>

namespace ombrelix::util {

// An incremental hasher: feed bytes in any pieces, then `finish` (which leaves the state unchanged).
class SipHasher13 {
public:
    explicit SipHasher13(std::uint64_t key0 = 0, std::uint64_t key1 = 0);

    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view bytes);
    void write_byte(std::uint8_t byte);
    std::uint64_t finish() const;

private:
    void absorb(std::uint64_t block);

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;  // the bytes of an unfinished block, little-endian
    unsigned tail_size_ = 0;
    std::uint64_t length_ = 0;
};

std::uint64_t siphash13(std::span<const std::uint8_t> bytes, std::uint64_t key0 = 0, std::uint64_t key1 = 0);
std::uint64_t siphash13(std::string_view bytes, std::uint64_t key0 = 0, std::uint64_t key1 = 0);

}  // namespace ombrelix::util
