/*
 * An incremental SipHash-1-3. The constructor mixes the two keys into four state words, and
 * `write` gathers bytes into 8-byte little-endian blocks, absorbing each full block with one
 * round. `finish` works on copies of the state: it appends the last block with the length byte and
 * runs three more rounds. Because `finish` leaves the hasher unchanged, it may be called again,
 * and later writes continue the same message.
 */
#include "ombrelix/util/siphash13.hpp"

#include <bit>

namespace ombrelix::util {
namespace {

// State holds references, so one `round` serves both the member words, in `absorb`, and the local
// copies, in `finish`.
struct State {
    std::uint64_t& v0;
    std::uint64_t& v1;
    std::uint64_t& v2;
    std::uint64_t& v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
};

}  // namespace

// Each key word enters two of the four state words, combined with the algorithm's fixed
// initialisation constants.
SipHasher13::SipHasher13(std::uint64_t key0, std::uint64_t key1)
    : v0_(key0 ^ 0x736f6d6570736575ULL),
      v1_(key1 ^ 0x646f72616e646f6dULL),
      v2_(key0 ^ 0x6c7967656e657261ULL),
      v3_(key1 ^ 0x7465646279746573ULL) {}

// The block is XORed into v3 before the single compression round and into v0 after it.
void SipHasher13::absorb(std::uint64_t block) {
    v3_ ^= block;
    State{v0_, v1_, v2_, v3_}.round();
    v0_ ^= block;
}

void SipHasher13::write_byte(std::uint8_t byte) {
    // `tail_size_` is 0 to 7 here, so the byte goes to the next free position, little-endian.
    // Bytes 0x01 then 0x02 make tail 0x0201.
    tail_ |= std::uint64_t{byte} << (8 * tail_size_);
    ++length_;
    if (++tail_size_ == 8) {
        absorb(tail_);
        tail_ = 0;
        tail_size_ = 0;
    }
}

void SipHasher13::write(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && tail_size_ != 0) write_byte(bytes[i++]);
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t block = 0;
        // The block is assembled from byte i+7 down to byte i, so it reads little-endian on any
        // host byte order.
        for (int k = 7; k >= 0; --k) block = (block << 8) | bytes[i + k];
        absorb(block);
        // The whole-block path bypasses `write_byte`, so it counts its own 8 bytes.
        length_ += 8;
    }
    while (i < bytes.size()) write_byte(bytes[i++]);
}

void SipHasher13::write(std::string_view bytes) {
    // The characters are read as unsigned bytes, so text and the same bytes as a span hash alike.
    write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::uint64_t SipHasher13::finish() const {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    State s{v0, v1, v2, v3};
    // The last block holds the remaining bytes and, in its top byte, the message length modulo 256.
    const std::uint64_t last = tail_ | (length_ << 56);
    v3 ^= last;
    s.round();
    v0 ^= last;
    // The XOR into v2 starts the finalisation, separating it from the compression of message
    // blocks.
    v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return v0 ^ v1 ^ v2 ^ v3;
}

// Same as a hasher given one `write` and then `finish`.
std::uint64_t siphash13(std::span<const std::uint8_t> bytes, std::uint64_t key0, std::uint64_t key1) {
    SipHasher13 h(key0, key1);
    h.write(bytes);
    return h.finish();
}

std::uint64_t siphash13(std::string_view bytes, std::uint64_t key0, std::uint64_t key1) {
    SipHasher13 h(key0, key1);
    h.write(bytes);
    return h.finish();
}

}  // namespace ombrelix::util
