// Unicode lower case of texts people wrote: every script's capitals, the one two-code-point mapping, and bytes
// that are not UTF-8 kept as they are.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ombrelix/core/unicode_lowercase.hpp"

namespace ombrelix::core {
namespace {

TEST(UnicodeLowercase, Mappings) {
    const std::pair<std::string, std::string> cases[] = {
        {"WETH_usdc 500", "weth_usdc 500"},
        {"WÉTH", "wéth"},
        {"ΣΑΣ", "σασ"},                            // no final sigma
        {"\xE2\x84\xAA", "k"},                     // U+212A KELVIN SIGN
        {"\xC4\xB0", "i\xCC\x87"},                 // U+0130 becomes two code points
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // U+10400 DESERET CAPITAL LONG I
        {"\xC7\x85", "\xC7\x86"},                  // U+01C5 (title case Dž) to U+01C6
        {"A\xFF\xC3", "a\xFF\xC3"},                // not UTF-8: kept
        {"", ""},
    };
    for (const auto& [text, lower] : cases) EXPECT_EQ(unicode_lowercase(text), lower) << text;
}

}  // namespace
}  // namespace ombrelix::core
