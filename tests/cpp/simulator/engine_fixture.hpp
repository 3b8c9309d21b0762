/*
 * Provides helpers for the engine tests. The text-to-value makers record a test failure on bad
 * input. CounterState is a protocol state whose changes are either a saved earlier value or a map
 * change. ScriptedProtocol hands execute_tx to a callable supplied by the test. Tests build a
 * SharedState with make_shared_state, add ScriptedProtocols to it and send requests built by
 * request_for. Each script changes state through its SharedStateCtx, and CounterState::revert
 * consumes the recorded changes to put the fields back.
 */
#pragma once
// Shared pieces of the engine tests: value makers, a log capture, a small revertible protocol state and a
// protocol whose execution is a script given by the test.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/map_change.hpp"
#include "ombrelix/core/revertible_map.hpp"
#include "ombrelix/fields/empty_field_parser.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/util/log.hpp"
#include "support/log_capture.hpp"

namespace ombrelix::simulator::testing {

// Parses decimal text. On failure it records a non-fatal test failure naming the text and returns
// NaN, so the test carries on and fails later comparisons instead of crashing.
inline num::Decimal dec(std::string_view text) {
    auto value = num::Decimal::from_str(text);
    EXPECT_TRUE(value.ok()) << text;
    return value.ok() ? *value : num::Decimal::nan();
}
inline Amount amount(std::string_view text) { return Amount{dec(text)}; }
inline core::TokenSymbol token(std::string_view text) { return core::TokenSymbol::create(text).value(); }
inline core::Identifier ident(std::string_view text) { return core::Identifier::create(text).value(); }
inline core::IdentifierOrAddr protocol_id(std::string_view text) {
    return core::IdentifierOrAddr::create(text).value();
}
// The name is the symbol with " coin" appended, so "USDC" gives "USDC coin"; the decimals are
// passed through unchanged.
inline TokenMetadata metadata(std::string_view symbol, std::uint8_t decimals) {
    return TokenMetadata{core::SharedStr(std::string(symbol) + " coin"), token(symbol), decimals};
}

using test_support::LogCapture;

// A protocol state with a plain field and a map, enough to see every kind of record undone.
struct CounterChange {
    static constexpr std::string_view type_name = "tests::CounterChange";
    // Holds the plain field's earlier value, which revert writes straight back.
    struct Value {
        std::int64_t previous;
    };
    // Holds a map change that core::revert_change applies in reverse to entries.
    struct Entries {
        core::MapChange<std::string, std::int64_t> change;
    };
    std::variant<Value, Entries> kind;
};

struct CounterState {
    static constexpr std::string_view kTypeTag = "CounterState";
    using Change = CounterChange;

    std::int64_t value = 0;
    core::RevertibleMap<std::string, std::int64_t> entries;

    // Takes the change by rvalue because the map change is moved into revert_change; the visitor
    // picks the branch by which variant alternative is held.
    void revert(CounterChange&& change) {
        std::visit(Overloaded{[&](CounterChange::Value& c) { value = c.previous; },
                              [&](CounterChange::Entries& c) { core::revert_change(entries, std::move(c.change)); }},
                   change.kind);
    }
    std::string debug_text() const { return "CounterState { value: " + std::to_string(value) + " }"; }
    // Defaulted equality compares both value and entries, so tests can compare whole states taken
    // before and after a transaction.
    friend bool operator==(const CounterState&, const CounterState&) = default;
};

// Built once on the first call and returned by reference; both fields are registered by member
// pointer under their own names.
inline const record::RecordDesc& describe(record::Tag<CounterState>) {
    static const auto desc = record::RecordBuilder<CounterState>("CounterState")
                                 .field("value", &CounterState::value)
                                 .field("entries", &CounterState::entries)
                                 .build();
    return desc;
}

// These lift functions are passed as template arguments to set_field and field, wrapping a raw
// recorded change into the CounterChange that revert understands.
inline CounterChange lift_counter_entries(core::MapChange<std::string, std::int64_t>&& change) {
    return {CounterChange::Entries{std::move(change)}};
}
inline CounterChange lift_counter_value(std::int64_t&& previous) { return {CounterChange::Value{previous}}; }

// A protocol whose execution is the test's script; its state starts as a CounterState, or as `first_state`.
class ScriptedProtocol final : public Protocol {
public:
    using Script = std::function<Result<void, Error>(const ScriptedProtocol&, SharedStateCtx&, TxRequest&&)>;

    // A null first_state means new_state falls back to a default CounterState with value 0 and no
    // entries.
    ScriptedProtocol(std::string_view id, Script script, std::unique_ptr<ProtocolState> first_state = nullptr)
        : id_(protocol_id(id)), script_(std::move(script)), first_state_(std::move(first_state)) {}

    // The copy shares first_state_, because it is a shared_ptr to const, but new_state still hands
    // each caller its own clone.
    std::unique_ptr<Protocol> clone() const override { return std::make_unique<ScriptedProtocol>(*this); }
    std::string debug_text() const override { return "ScriptedProtocol"; }
    void write_record(record::Writer& w) const override { w.null(); }
    std::string_view type_tag() const override { return "ScriptedProtocol"; }
    const core::IdentifierOrAddr& id() const override { return id_; }
    // Cloning on every call keeps states from different simulations from aliasing the one initial
    // object.
    std::unique_ptr<ProtocolState> new_state() const override {
        return first_state_ ? first_state_->clone() : make_protocol_state(CounterState{});
    }
    // Always fails; tests build their requests directly with request_for instead.
    Result<TxRequest, Error> build_tx_payload(core::SharedStr, const core::EthAddr&,
                                              const record::Value&) const override {
        return err(Error("not built here"));
    }
    Result<void, Error> execute_tx(const SimulationTime&, std::uint64_t, SharedStateCtx& ctx,
                                   TxRequest&& request) const override {
        return script_(*this, ctx, std::move(request));
    }
    // Answers with the public flag, which is false unless a test sets it.
    bool acted_for_sender(const TxRequest&) const override { return acts_for_sender; }

    bool acts_for_sender = false;  // as the native pool's actions do

private:
    core::IdentifierOrAddr id_;
    Script script_;
    std::shared_ptr<const ProtocolState> first_state_;
};

// A shared state with no wallet, no protocol, no runtime and no data client.
inline SharedState make_shared_state() {
    // Only the registry and the spot oracle are set, both built around USDC. The oracle runs in
    // simulation mode, and the registry's field parser accepts nothing.
    return SharedState(SharedState::Parts{
        .registry = fields::SimulatorRegistry(std::make_unique<fields::EmptyFieldParser>()),
        .spot_oracle = SpotOracle{token("USDC"), ExecutionMode::Simulation, {token("USDC")}, {}, {}},
    });
}

// The payload is null. The order defaults to 0.0 and the source to "alice", which is independent
// of the sender address.
inline TxRequest request_for(std::string_view protocol, const core::EthAddr& sender, double order = 0.0,
                             std::string_view source = "alice") {
    return TxRequest{protocol_id(protocol), core::SharedStr(source), sender, order, nullptr};
}

}  // namespace ombrelix::simulator::testing
