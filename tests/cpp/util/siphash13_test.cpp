/*
 * Checks SipHash-1-3 with its default keys against fixed values. It also checks that feeding a
 * hasher in pieces or byte by byte gives the same hash as the whole text, and that each key word
 * changes the result.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/util/siphash13.hpp"

namespace ombrelix::util {
namespace {

TEST(SipHash13, ZeroKeyValues) {
    // Cast to signed so the expected values can be written as signed decimal literals.
    EXPECT_EQ(static_cast<std::int64_t>(siphash13(std::string_view("abc"))), -4594863902769663758);
    EXPECT_EQ(static_cast<std::int64_t>(siphash13(std::string_view("0123456789abcdef"))), 2108444454683020324);
    // The cache file name of blocks_by_number(blockchain = Ethereum, begin = 100, end = Some(200)).
    EXPECT_EQ(siphash13(std::string("blockchain = Ethereum, begin = 100, end = Some(200)") + '\xff'),
              0x4D534748CB81AA99ULL);
}

TEST(SipHash13, PiecesHashLikeTheWhole) {
    const std::string text = "a text longer than two blocks of eight bytes, fed in odd pieces";
    SipHasher13 h;
    h.write(std::string_view(text).substr(0, 3));
    // The first two pieces cover bytes 0–2 and 3–15, so a block boundary falls both inside a piece
    // and at its end.
    h.write(std::string_view(text).substr(3, 13));
    for (char c : std::string_view(text).substr(16)) h.write_byte(static_cast<std::uint8_t>(c));
    EXPECT_EQ(h.finish(), siphash13(text));
    // finish does not consume the hasher's state, so calling it again gives the same hash.
    EXPECT_EQ(h.finish(), h.finish());
}

TEST(SipHash13, KeysChangeTheHash) {
    EXPECT_NE(siphash13(std::string_view("abc"), 1, 0), siphash13(std::string_view("abc")));
    // The two key words are not interchangeable: swapping them changes the hash.
    EXPECT_NE(siphash13(std::string_view("abc"), 0, 1), siphash13(std::string_view("abc"), 1, 0));
}

}  // namespace
}  // namespace ombrelix::util
