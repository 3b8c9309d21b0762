#pragma once
// The read-only view of a shared state, for the headers that only pass it on: its parts (shared_state.hpp),
// taken by const reference.
namespace ombrelix::simulator {

struct SharedStateParts;
using SharedStateRef = SharedStateParts;

}  // namespace ombrelix::simulator
