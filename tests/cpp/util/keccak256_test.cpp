/*
 * Checks the Keccak-256 hash against known digests, and checks that the EIP-55 address text comes
 * out in the same mixed case whether the input address was all lower or all upper case.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/util/eip55.hpp"
#include "ombrelix/util/keccak256.hpp"

namespace ombrelix::util {
namespace {

// Writes each byte as two lowercase hex digits, high nibble first, so the byte 0xA5 becomes "a5".
std::string hex(const Hash256& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (auto byte : digest) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0xF]);
    }
    return out;
}

TEST(Keccak256, IsEthereumsKeccakNotSha3) {
    // SHA3-256 of the empty input gives a different digest, so this vector tells the two hashes
    // apart.
    EXPECT_EQ(hex(keccak256(std::string_view())), "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
    EXPECT_EQ(hex(keccak256(std::string_view("transfer(address,uint256)"))).substr(0, 8), "a9059cbb");
}

TEST(Eip55, MixedCaseFromEitherCase) {
    // The vectors published with the checksum rule.
    for (std::string_view expected :
         {"0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359",
          "0xdbF03B407c01E7cD3CBea99509d93f8DDDC8C6FB", "0xD1220A0cf47c7B9Be7A2E6BA89F429762e7b9aDb"}) {
        std::string lower(expected), upper(expected);
        // Starts at 2 so the "0x" prefix is left alone; upper-casing it would give "0X".
        for (std::size_t i = 2; i < lower.size(); ++i) {
            lower[i] = static_cast<char>(std::tolower(lower[i]));
            upper[i] = static_cast<char>(std::toupper(upper[i]));
        }
        EXPECT_EQ(eip55_text(core::EthAddr::parse(lower).value()), expected);
        EXPECT_EQ(eip55_text(core::EthAddr::parse(upper).value()), expected);
    }
}

}  // namespace
}  // namespace ombrelix::util
