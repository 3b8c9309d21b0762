/*
 * Exposes the engine's ActorBuilderRecord to Python as the class ActorBuilder. A constructor turns
 * a name into an identifier. Chain methods add a balance or required metrics to the record in
 * place, and getters read the name and balances back. Each bound function opens a trace span under
 * one shared target, so every Python call is logged by its method name. Identifier and token parse
 * failures come back as PyWalletError results.
 */
#include "bindings/actor/py_actor_builder.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/wallet/wallet_arguments.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::bindings {
namespace {

using simulator::ActorBuilderRecord;

constexpr std::string_view kTarget = "ombrelix::actor_builder";

log::Span span(std::string_view name) { return log::Span(log::Level::Trace, kTarget, name); }

// The name is read before the span opens. A name that Identifier rejects yields
// IdentifierConversion, which carries the raw text.
Result<ActorBuilderRecord, PyWalletError> make(const py::Args& a) {
    const std::string name = a.get<std::string>(0);
    auto _ = span("new");
    auto identifier = core::Identifier::create(name);
    if (!identifier) return err(PyWalletError(PyWalletError::IdentifierConversion{name}));
    return ActorBuilderRecord::named(std::move(identifier).value());
}

// If the token fails to parse, OMBRELIX_TRY returns before self is touched, so the record keeps
// its old balances. Because with_balance consumes the record, its result is moved back into self.
Result<void, PyWalletError> with_balance(ActorBuilderRecord& self, const py::Args& a) {
    const std::string token = a.get<std::string>(0);
    const num::Decimal amount = a.get<simulator::Amount>(1).inner;
    auto _ = span("with_balance");
    core::TokenSymbol symbol = OMBRELIX_TRY(parse_token_identifier(token));
    self = std::move(self).with_balance(std::move(symbol), amount);
    return {};
}

// Builds a fresh dict keyed by token text with Decimal values. A balance that holds no amount maps
// to None. A failed insert raises the pending Python error.
py::Ref get_wallet(const ActorBuilderRecord& self) {
    auto _ = span("get_wallet");
    py::Ref wallet = py::Ref::check(PyDict_New());
    for (const auto& [token, amount] : self.balances) {
        py::Ref value = amount ? py::make_decimal(amount->to_string()) : py::to_py(py::None{});
        if (PyDict_SetItem(wallet.get(), py::to_py(token.text()).get(), value.get()) < 0) py::throw_error_set();
    }
    return wallet;
}

std::string get_name(const ActorBuilderRecord& self) {
    auto _ = span("get_name");
    return std::string(self.name.text());
}

void require_metric(ActorBuilderRecord& self, const py::Args& a) {
    std::string metric = a.get<std::string>(0);
    auto _ = span("require_metric");
    self = std::move(self).require_metric(std::move(metric));
}

// Appends straight to required_metrics instead of calling require_metric once per name, keeping
// the list's order.
void require_metrics(ActorBuilderRecord& self, const py::Args& a) {
    std::vector<std::string> metrics = a.get<std::vector<std::string>>(0);
    auto _ = span("require_metrics");
    for (std::string& metric : metrics) self.required_metrics.push_back(std::move(metric));
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<simulator::ActorBuilderRecord>() {
    using namespace bindings;
    const Doc& doc = docs::ombrelix::ActorBuilder;
    ClassDef def = documented_class(doc, "ombrelix", "ombrelix::actor_builder::ActorBuilder");
    // The three mutators are registered as chains, while get_wallet and get_name return their
    // values.
    def.methods = {
        documented_chain<&with_balance>(docs::ActorBuilder::with_balance),
        documented_method<&get_wallet>(docs::ActorBuilder::get_wallet),
        documented_method<&get_name>(docs::ActorBuilder::get_name),
        documented_chain<&require_metric>(docs::ActorBuilder::require_metric),
        documented_chain<&require_metrics>(docs::ActorBuilder::require_metrics),
    };
    def.slots = {constructor<&make>(doc.name, doc.signature)};
    return def;
}

}  // namespace ombrelix::py
