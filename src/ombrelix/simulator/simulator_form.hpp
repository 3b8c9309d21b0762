#pragma once
// The engine-state document: a whole simulator as one compact JSON text {"inner": simulator} and back. The
// simulator is written with its ten saved parts (observe_all_interval, collect_all_observables, time,
// generators, mem_pool, observable_mapping, shared_state, current_block, aggregations, rng; and, only for a
// simulator that an interrupt stopped inside a block, block_in_progress: {"stage", "next_block"}, the stage
// {"Gathering": {...}} with the generators' answers while they were being asked), the shared
// state with its seven (address_book, protocol_states, protocols, runtime, dalvorin_client, registry,
// spot_oracle) and the address book with its two (actor_addrs, wallets); open families in their type-tag
// envelopes, the process-wide services as their marker texts. Fee models, execution-cost models and the
// actors' resolved metrics are not saved: a restored simulator has none (writing warns when it drops some).
//
// Members that hold objects living outside the engine (Python generators, protocols and payloads) write
// their own forms; one that cannot (an object that does not pickle) reports it with record::Writer::fail,
// which fails the whole document.
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/address_book.hpp"
#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::simulator {

Result<std::string, Error> simulator_to_json(const Simulator& simulator);
// A document whose observers name a generator or protocol it does not hold fails with "invalid observable
// mapping: observer <kind> names <name>, which does not exist". One whose protocols and protocol states do
// not pair up fails with "invalid protocols: protocol <key> names itself <id>", "invalid protocol states:
// protocol <id> has no state", "... state <id> belongs to protocol <id>, which does not exist", or "...
// state <id>: " and what Protocol::check_state finds. Every observable consumer read is resumed
// (ObservableConsumer::resume) before the simulator is returned; the first failure fails the read.
Result<Simulator, Error> simulator_from_json(std::string_view text);

const record::RecordDesc& describe(record::Tag<AddressBook>);

}  // namespace ombrelix::simulator
