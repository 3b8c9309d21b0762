#pragma once
// The configuration's scenario records come in two sides of one shape: as read from a configuration text
// ("StrategyConfig", "ActionConfig", ...) and as the conversion reads them back from the JSON values their
// writers make ("Strategy", "Action", ...). The side gives the records their names in messages.
#include <string>
#include <string_view>

namespace ombrelix::config {

struct ConfigSide {
    static std::string name(std::string_view base) { return std::string(base) + "Config"; }
};

struct ConvertedSide {
    static std::string name(std::string_view base) { return std::string(base); }
};

}  // namespace ombrelix::config
