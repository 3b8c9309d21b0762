#pragma once
// The observables of a block as handed to generators. Their series per simulation field come with the
// observation of a step.
namespace ombrelix::simulator {

class Metrics {};

}  // namespace ombrelix::simulator
