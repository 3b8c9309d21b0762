#pragma once
// Warnings for the person running a script whose spot list reads in a way they may not expect. A mistake in
// an entry often reads without an error: a misspelt process key, or a process record that does not read,
// leaves an entry with a valid "name" historical, priced from the pair's recorded rates through the data
// service (offline the build then fails on the missing data source); a gbm or ou record that leaves out its
// start, its volatility or (ou) its mean takes it as 0, a flat or degenerate market. Each is issued before
// anything of the list is built.
#include <string_view>
#include <vector>

#include "ombrelix/config/spot_list.hpp"

namespace ombrelix::config {

// `list` is how the texts name the list: "spot.spot_list" in a configuration, its entries being
// "spot.spot_list[0]" and so on.
void warn_spot_readings(const std::vector<Spot>& entries, std::string_view list);

}  // namespace ombrelix::config
