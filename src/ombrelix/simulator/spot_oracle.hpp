#pragma once
// Spot prices of the run, read by protocols, generators and cost models through the shared state. Its
// price processes come with the market environment.
#include <string>

namespace ombrelix::simulator {

class SpotOracle {
public:
    std::string debug_text() const { return "SpotOracle"; }
};

}  // namespace ombrelix::simulator
