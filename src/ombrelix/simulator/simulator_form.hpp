#pragma once
// The engine-state document: a whole simulator as one compact JSON text {"inner": simulator} and back. The
// simulator is the record of its parts (Simulator::Parts, in their order). Those a run may not have are written
// only where it has them: fee_models ({protocol id: tagged fee model}) and execution_cost_models ({protocol id:
// {"estimator": tagged, "transformer": tagged}}), both keyed in the order of the ids' texts; for a simulator that
// an interrupt stopped inside a block, block_in_progress (block_in_progress.hpp); for one that an error stopped
// for good, stopped: {"block", "failure"}. A document without one of these keys reads as a run without it, so
// documents written before they were saved read as they did. The shared state is written with its seven parts
// (address_book, protocol_states, protocols, runtime, dalvorin_client, registry, spot_oracle) and the address
// book with its two (actor_addrs, wallets); open families in their type-tag envelopes (an actor with its
// required metrics and its queued requests, actor_form.hpp), the process-wide services as their marker texts.
//
// Members that hold objects living outside the engine (Python generators, protocols and payloads) write
// their own forms; one that cannot (an object that does not pickle) reports it with record::Writer::fail,
// which fails the whole document.
#include <functional>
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
// `read_again`, when given, is asked once the record is read and before anything uses what it holds: true has the
// record read once more (for a reader that met a reference before what it refers to, such as the held Python
// objects' table after a reference to it).
Result<Simulator, Error> simulator_from_json(std::string_view text, const std::function<bool()>& read_again = {});

const record::RecordDesc& describe(record::Tag<AddressBook>);
const record::RecordDesc& describe(record::Tag<SharedStateParts>);
const record::RecordDesc& describe(record::Tag<Simulator::Parts>);

}  // namespace ombrelix::simulator
