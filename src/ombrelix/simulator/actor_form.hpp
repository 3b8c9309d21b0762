#pragma once
// The saved form of an actor: {"name", "wallet"}, then "metrics" unless it requires none ({"Initialized":
// [simulation fields]} once its names were read against a registry, {"Uninitialized": [names]} before) and
// "pending_txs" while requests wait in its queue (the requests, in order, in their stored form): a restored
// actor requires the same fields and hands out the same requests, from a queue of its own.
#include <memory>
#include <optional>
#include <vector>

#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/actor.hpp"

namespace ombrelix::simulator {

// The saved form of an actor, and the actor it reads back as. Metrics none: Empty; requests none: an empty queue.
struct ActorRecord {
    core::Identifier name;
    core::EthAddr wallet;
    std::optional<ActorMetrics> metrics;
    std::optional<std::vector<TxRequest>> pending_txs;
};
const record::RecordDesc& describe(record::Tag<ActorRecord>);
// The actor's form (its queue copied, not drained), and the actor of a form (a new queue holding its requests).
ActorRecord saved_actor(const Actor& actor);
Actor restored_actor(ActorRecord saved);
Result<std::unique_ptr<TxGenerator>, record::ReadError> read_actor_generator(record::Reader& r);

}  // namespace ombrelix::simulator
