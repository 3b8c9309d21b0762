/*
 * Wraps a UniswapV3 pool record as a simulator protocol and as an observable.
 * `read_uniswap_v3_native` reads the record and passes it through `create`. `create` checks the
 * fee and tick spacing, and checks that the metrics collector in the initial state carries the
 * pool's own constants, before it builds anything. The parameters derived there are stored beside
 * the pool. Transactions and observations hand the stored pool, and those parameters where needed,
 * to the pool's dispatch and observable functions. `check_state` applies the same collector check
 * to any state handed in later.
 */
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"

#include <string>
#include <string_view>
#include <variant>

#include "ombrelix/protocols/uniswap_v3/pool_action_payloads.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_dispatch.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_error_value.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_observables.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/uniswap_v3/actions/user_or_raw.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::protocols {
namespace {

// Formats two texts as "(first, second)"; for example ("a", "b") gives "(a, b)".
std::string pair_text(std::string_view first, std::string_view second) {
    std::string text = "(";
    text.append(first).append(", ").append(second).append(")");
    return text;
}
// `std::to_string` promotes each uint8_t to int, so decimals (6, 18) print as "(6, 18)" rather
// than as characters.
std::string pair_text(const core::Pair<std::uint8_t>& pair) {
    return pair_text(std::to_string(pair.first), std::to_string(pair.second));
}

// The pool's collector copies the pool's constants when the pool is assembled, and the transitions read
// them there (the fee replay its tick spacing): one that disagrees with the pool fails every swap, or
// gives metrics of another pool. The first field that differs, as "<place>.<field> is <value>, the pool's
// <field> is <value>".
Result<void, Error> check_metrics_collector(const UniswapV3& pool,
                                            const uniswap_v3::UniswapV3MetricsCollector& collector,
                                            std::string_view place) {
    // Builds the error for one field. `pool_field` lets the pool's name differ from the
    // collector's, since the collector's "tokens" is the pool's "token".
    const auto differs = [place](std::string_view field, const std::string& collector_value,
                                 const std::string& pool_value, std::string_view pool_field) {
        return Result<void, Error>(err(Error(std::string(place) + "." + std::string(field) + " is " + collector_value +
                                             ", the pool's " + std::string(pool_field) + " is " + pool_value)));
    };
    // Fields are compared in the order id, tokens, decimals, fee, tick spacing, and the first
    // mismatch returns at once, so only one field is ever reported.
    if (collector.id.view() != pool.id.text()) {
        return differs("id", std::string(collector.id.view()), std::string(pool.id.text()), "id");
    }
    // Tokens are compared position by position, so the pool's pair swapped counts as a mismatch.
    if (collector.tokens.first.view() != pool.token.first.text() ||
        collector.tokens.second.view() != pool.token.second.text()) {
        return differs("tokens", pair_text(collector.tokens.first.view(), collector.tokens.second.view()),
                       pair_text(pool.token.first.text(), pool.token.second.text()), "token");
    }
    if (collector.token_decimals != pool.token_decimals) {
        return differs("token_decimals", pair_text(collector.token_decimals), pair_text(pool.token_decimals),
                       "token_decimals");
    }
    // The collector's fee is compared with the low 64 bits of the pool's fee, while the message
    // prints the pool's fee in full.
    if (collector.fee != pool.fee.low_u64()) {
        return differs("fee", std::to_string(collector.fee), pool.fee.to_string(), "fee");
    }
    if (collector.tick_spacing != pool.tick_spacing) {
        return differs("tick_spacing", std::to_string(collector.tick_spacing), std::to_string(pool.tick_spacing),
                       "tick_spacing");
    }
    // All five fields agree.
    return {};
}

}  // namespace

// A failure in `create` becomes a read error made by the reader `r` with the same message, so
// invalid pools surface as read failures.
Result<std::unique_ptr<simulator::Protocol>, record::ReadError> read_uniswap_v3_native(record::Reader& r) {
    UniswapV3 pool = OMBRELIX_TRY(record::read_new<UniswapV3>(r));
    auto protocol = UniswapV3Native::create(std::move(pool));
    if (!protocol.ok()) return err(r.error(protocol.error().message()));
    return std::unique_ptr<simulator::Protocol>(std::move(protocol).value());
}

Result<std::unique_ptr<UniswapV3Native>, Error> UniswapV3Native::create(UniswapV3 pool) {
    // Taken before `pool` is moved into the constructor; the same value is checked here and stored
    // as `parameters_`.
    const uniswap_v3::PoolParameters parameters = pool.parameters();
    // Fee and tick-spacing errors go through `pool_error`; they are not given the "Invalid pool: "
    // prefix used below.
    OMBRELIX_TRY(uniswap_v3::PoolParameters::check(parameters.fee, parameters.tick_spacing).map_error(pool_error));
    // For example: "Invalid pool: initial_state.metrics_collector.fee is 500, the pool's fee is
    // 3000".
    OMBRELIX_TRY(check_metrics_collector(pool, pool.initial_state.metrics_collector, "initial_state.metrics_collector")
                     .map_error([](Error e) { return Error("Invalid pool: " + e.message()); }));
    // The constructor is private, so `new` is used here; `std::make_unique` could not reach it.
    return std::unique_ptr<UniswapV3Native>(new UniswapV3Native(std::move(pool), parameters));
}

std::unique_ptr<simulator::Protocol> UniswapV3Native::clone() const {
    // Copies through the private copy of the pool and parameters; the same access reason rules out
    // `make_unique`.
    return std::unique_ptr<simulator::Protocol>(new UniswapV3Native(*this));
}

void UniswapV3Native::write_record(record::Writer& w) const { record_write(w, pool_); }

std::unique_ptr<simulator::ProtocolState> UniswapV3Native::new_state() const {
    return simulator::make_protocol_state(pool_.initial_state);
}

Result<void, Error> UniswapV3Native::check_state(const simulator::ProtocolState& state) const {
    // A state from another protocol type casts to null and is reported as a type mismatch naming
    // `UniswapV3State`'s tag.
    const auto* pool_state = dynamic_cast<const simulator::ProtocolStateOf<uniswap_v3::UniswapV3State>*>(&state);
    if (pool_state == nullptr) {
        return err(simulator::state_type_mismatch(state, simulator::type_tag_of<uniswap_v3::UniswapV3State>));
    }
    // The place is "metrics_collector" here, without the "initial_state." prefix that `create`
    // uses.
    return check_metrics_collector(pool_, pool_state->state().metrics_collector, "metrics_collector");
}

Result<simulator::TxRequest, Error> UniswapV3Native::build_tx_payload(core::SharedStr source,
                                                                      const core::EthAddr& sender,
                                                                      const record::Value& args) const {
    // `args` is read as a JSON-flavoured value. A parse failure returns its text as the error.
    auto action = record::from_value<uniswap_v3::UserOrRaw>(args, record::ValueFlavor::json_value());
    if (!action.ok()) return err(Error(action.error().text()));
    // The cast exposes the underlying variant so `std::visit` can move whichever alternative was
    // read into its own payload type.
    auto payload = std::visit([](auto&& a) { return simulator::make_payload(std::move(a)); },
                              static_cast<uniswap_v3::UserOrRaw::variant&&>(std::move(action).value()));
    // Targets this pool's id, with order 0.0.
    return simulator::TxRequest{pool_.id, std::move(source), sender, 0.0, std::move(payload)};
}

Result<void, Error> UniswapV3Native::execute_tx(const simulator::SimulationTime& time, std::uint64_t block,
                                                simulator::SharedStateCtx& ctx, simulator::TxRequest&& request) const {
    // Uses the parameters fixed at `create`, so they are not derived again for each transaction.
    return execute_pool_transaction(pool_, parameters_, time, block, ctx, std::move(request));
}

bool UniswapV3Native::acted_for_sender(const simulator::TxRequest& request) const {
    // A request without a payload never counts as acting for the sender.
    if (request.payload == nullptr) return false;
    const auto account = named_account(*request.payload);
    // `named_account` yields whether the action names another account. A failed lookup also gives
    // false.
    return account.ok() && !*account;
}

Result<std::optional<fields::ObservableRegistration>, Error> UniswapV3Native::registration() const {
    // Always returns a registration, never an empty optional.
    return std::optional(pool_registration(pool_));
}

Result<fields::ObservableDescription, Error> UniswapV3Native::describe(
    const fields::SimulatorRegistry& registry) const {
    return simulator::standard_protocol_description(pool_.id, registry);
}

Result<simulator::ObservedValues, Error> UniswapV3Native::observe(
    std::optional<std::span<const fields::SimulationField>> requested, const simulator::SimulationTime& time,
    std::uint64_t block, const simulator::SharedStateRef& shared) const {
    // All pool observables are computed from the shared state passed in, not from a state held
    // here.
    return observe_pool(pool_, requested, time, block, shared);
}

Result<void, Error> UniswapV3Native::observe_into(std::optional<std::span<const fields::SimulationField>> requested,
                                                  const simulator::SimulationTime& time, std::uint64_t block,
                                                  const simulator::SharedStateRef& shared,
                                                  simulator::ObservedValues& answer) const {
    // Fills the caller's `answer` in place instead of building a new `ObservedValues`.
    return observe_pool_into(pool_, requested, time, block, shared, answer);
}

}  // namespace ombrelix::protocols
