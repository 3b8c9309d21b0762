#pragma once
// The protocol parser configurations built into the system, as the YAML documents they are stored as:
// the metric catalogue with which Uniswap V3 pools and the Compound V2 protocol register.
#include <string_view>

namespace ombrelix::fields {

std::string_view uniswap_v3_metric_config_yaml() noexcept;
std::string_view compound_v2_metric_config_yaml() noexcept;

}  // namespace ombrelix::fields
