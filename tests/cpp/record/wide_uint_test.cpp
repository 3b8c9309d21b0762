// Wide unsigned integers in text formats: every value either fits the width exactly or is refused.
#include <array>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ombrelix/record/forms.hpp"
#include "ombrelix/record/json_reader.hpp"

using namespace ombrelix::record;

namespace {

std::string read_width4(std::string_view json) {
    JsonTextReader r(json);
    std::array<std::uint8_t, 4> out{};
    auto status = read_wide_uint(r, out);
    if (!status.ok()) return status.error().text();
    return fmt::format("{:02x}{:02x}{:02x}{:02x}", out[0], out[1], out[2], out[3]);
}

TEST(WideUint, NarrowWidthsRefuseWhatDoesNotFit) {
    EXPECT_EQ(read_width4("4294967295"), "ffffffff");
    EXPECT_EQ(read_width4("\"0x10\""), "00000010");
    EXPECT_EQ(read_width4("4294967296"),
              "invalid value: integer `4294967296`, expected a 4 byte hex string at line 1 column 10");
}

}  // namespace
