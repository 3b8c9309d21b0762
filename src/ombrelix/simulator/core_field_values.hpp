#pragma once
// The values of the fields the simulator computes itself from the shared state: the market spot of a pair
// (on the pseudo-protocol "common") and an actor's wallet holdings of a token and net position (on "all").
// Every other field is another observer's.
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/fields/actor_any_protocol_field.hpp"
#include "ombrelix/fields/common_field.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/fields/whitelist.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/simulator/address_book.hpp"
#include "ombrelix/simulator/spot/spot_oracle.hpp"

namespace ombrelix::simulator {

// What the evaluation of one field gives.
struct CoreFieldValue {
    enum class Kind { NotHandled, NoValue, Value };
    Kind kind = Kind::NotHandled;
    std::optional<num::Decimal> value;  // for Value: absent when the figure has no decimal form
};

// What the evaluation reads: the two built-in whitelists, the pricing moment, the wallets and the prices.
struct CoreFieldContext {
    const fields::Whitelist& common_whitelist;  // of CommonFieldParser
    const fields::Whitelist& actor_whitelist;   // of ActorAnyProtocolFieldParser
    const core::BlockClock& clock;
    std::uint64_t block;
    const AddressBook& address_book;
    const SpotOracle& spot_oracle;
};

// A market spot: the price of base in quote (the oracle's failure fails it). Wallet holdings: the balance in
// whole tokens (no value without the actor's wallet). Net position: the holdings priced in the numeraire
// and summed (zero without a wallet; holdings the oracle cannot price are left out; a priced holding
// without token metadata fails with "Token <symbol> metadata not initialized in actor <actor> wallet").
Result<CoreFieldValue, Error> evaluate_common_or_wallet_field(const fields::SimulationField& field,
                                                              const CoreFieldContext& context);

// A field the simulator values itself as the enumeration meets it: an actor's field on "all" or a market spot
// on "common", made only when asked (an observation that answered it before keeps the field it made then).
class CoreFieldShape {
public:
    static CoreFieldShape actor_field(fields::ActorAnyProtocolField field, const core::Identifier& actor) {
        return CoreFieldShape(std::move(field), &actor);
    }
    static CoreFieldShape market_spot(fields::CommonField field) { return CoreFieldShape(field, nullptr); }

    fields::SimulationField make() const;
    // Whether `field` is the field make() gives.
    bool names(const fields::SimulationField& field) const;

private:
    CoreFieldShape(std::variant<fields::ActorAnyProtocolField, fields::CommonField> field,
                   const core::Identifier* actor)
        : field_(std::move(field)), actor_(actor) {}

    std::variant<fields::ActorAnyProtocolField, fields::CommonField> field_;
    const core::Identifier* actor_;
};

// Every field the simulator values itself, in order: per registered actor its net position, then its
// holdings of whitelisted tokens (in the wallet's order); then the market spots of every two tokens of the
// oracle that the common whitelist holds, each pair both ways. `visit` gets each field's shape in turn and
// may stop the enumeration with an error.
Result<void, Error> enumerate_core_fields(const std::vector<core::Identifier>& actors, const CoreFieldContext& context,
                                          const std::function<Result<void, Error>(const CoreFieldShape&)>& visit);

// The decimal of a float: absent when it is not finite or too large.
std::optional<num::Decimal> decimal_of(double value);

}  // namespace ombrelix::simulator
