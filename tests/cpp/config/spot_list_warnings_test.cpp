// The warnings of spot lists whose entries read in a way their writer may not expect: an entry read as
// historical with keys the historical reading does not use, a gbm or ou process that takes a parameter as 0.
#include "ombrelix/config/spot_list_warnings.hpp"
#include "config_reading.hpp"
#include "ombrelix/util/user_warning.hpp"

using namespace configtest;
using namespace ombrelix::config;

namespace {

// The warnings of a spot list holding the one entry `entry`.
std::vector<std::string> warnings_of(Source s, const std::string& entry) {
    ombrelix::util::open_user_warning_queue();
    ombrelix::util::take_user_warnings();
    auto list = read_as<SpotList>(s, R"({"spot_list": [)" + entry + "]}");
    EXPECT_TRUE(list.ok()) << entry << ": " << list.error().text();
    if (list.ok()) warn_spot_readings(list->spot_list, "spot.spot_list");
    return ombrelix::util::take_user_warnings();
}

const std::string kHistorical =
    "spot.spot_list[0] (WETH/USDC) is read as a historical entry, priced from the pair's "
    "recorded rates through the data service; it ignores ";

}  // namespace

TEST(SpotListWarnings, EachReadingThatPassesSomethingOver) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {R"({"name": "WETH/USDC", "gmb": {"s0": 2000, "mu": 0, "vol": 0.8}})", {kHistorical + "`gmb`"}},
        {R"({"name": "WETH/USDC", "gbm": {"s0": 2000, "mu": 0, "volatility": 0.8}})",
         {kHistorical + "`gbm` (which does not read: unknown field `volatility`, expected one of `s0`, `mu`, `vol`)"}},
        {R"({"name": "WETH/USDC", "OU": {"vol": "high"}, "sigma": 1})",
         {kHistorical +
          "`OU` (which does not read: invalid value: string \"high\", expected a Decimal type representing a "
          "fixed-point number), `sigma`"}},
        {R"({"name": "WETH/USDC", "wgn": {"s0": 1, "mean": 1}})",
         {kHistorical + "`wgn` (which does not read: data did not match any variant of untagged enum "
                        "WhiteGaussianNoise)"}},
        {R"({"name": "WETH/USDC", "gbm": {"s0": 2000, "mu": 0}})",
         {"spot.spot_list[0] (WETH/USDC): gbm without `vol` takes it as 0"}},
        {R"({"name": "WETH/USDC", "GBM": []})",
         {"spot.spot_list[0] (WETH/USDC): gbm without `s0`, `vol` takes them as 0"}},
        {R"({"name": "WETH/USDC", "ou": [2000]})",
         {"spot.spot_list[0] (WETH/USDC): ou without `mean`, `vol` takes them as 0"}},
        // Given, even as 0, or a gbm's drift, which is 0 for an ordinary driftless process: nothing to say.
        {R"({"name": "WETH/USDC", "gbm": {"s0": 2000, "mu": 0, "vol": 0}})", {}},
        {R"({"name": "WETH/USDC", "gbm": {"s0": 2000, "vol": 0.8}})", {}},
        {R"({"name": "WETH/USDC", "wgn": {"s0": 1, "mean": 1, "vol": 0}})", {}},
        {R"({"name": "WETH/USDC", "historical": {}})", {}},
        {R"({"name": "WETH/USDC"})", {}},
    };
    for (Source s : kSources)
        for (const auto& [entry, expected] : cases)
            EXPECT_EQ(warnings_of(s, entry), expected) << source_name(s) << ": " << entry;
    // A YAML key may name a field by its position: 0 is "name", 1 the kind; 2 is nothing.
    EXPECT_EQ(warnings_of(Source::Yaml, "{0: WETH/USDC, 1: null, 2: x}"),
              std::vector<std::string>{kHistorical + "`2`"});
}

TEST(SpotListWarnings, NameTheEntryByItsPlace) {
    ombrelix::util::open_user_warning_queue();
    ombrelix::util::take_user_warnings();
    auto list = read_as<SpotList>(Source::Json, R"({"spot_list": [{"name": "WETH/USDC", "gbm": {"s0": 1, "vol": 1}},
                                                                  {"name": "WBTC/USDC", "gbm": {"s0": 1}}]})");
    ASSERT_TRUE(list.ok()) << list.error().text();
    warn_spot_readings(list->spot_list, "spot_list");
    EXPECT_EQ(ombrelix::util::take_user_warnings(),
              std::vector<std::string>{"spot_list[1] (WBTC/USDC): gbm without `vol` takes it as 0"});
}
