/*
 * Exposes the engine's spot-oracle builder and shared-state builder to Python, each Python object
 * holding its engine builder in an optional. The add methods read all their arguments, then parse
 * and check them, and only then reach the builder through present. So a taken builder raises
 * ValueError only after argument, pair and time errors. Constructing a SharedStateBuilder from a
 * SpotOracleBuilder moves the engine builder out and empties the source, after which every use of
 * the source raises. Two process-wide pool lookups are built on first use: one for stochastic
 * processes and the data library's for historical ones.
 */
#include "bindings/spot_oracle/py_spot_oracle_builder.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/py/record_value.hpp"
#include "bindings/time/py_simulation_time.hpp"
#include "bindings/wallet/wallet_arguments.hpp"
#include "ombrelix/config/spot_list_warnings.hpp"
#include "ombrelix/config/spot_processes.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/data/grpc/block_time.hpp"
#include "ombrelix/data/historical_pool_lookup.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::bindings {
namespace {

using simulator::SpotOracleBuilder;

// Trace target shared by every span this file opens.
constexpr std::string_view kTarget = "ombrelix::spot_oracle::builder";

// Every failure the engine builders report surfaces as the SimulatorBuilder kind of the module
// error, carrying the engine's text unchanged.
ModuleError builder_error(std::string text) { return ModuleError(ModuleErrorKind::SimulatorBuilder, std::move(text)); }

// Raises ValueError instead of returning a module error, so it never returns.
// PySharedStateBuilder::get reports its empty case as a builder error instead.
[[noreturn]] void raise_taken() { py::raise_value_error("Uninitialized or already taken SpotOracleBuilder"); }

// Gives the held builder or raises. Each add method calls it last, so an emptied object is only
// noticed once the arguments have checked out.
SpotOracleBuilder& present(PySpotOracleBuilder& self) {
    if (!self.builder) raise_taken();
    return *self.builder;
}

// A pair text that core::TokenSymbolPair::parse rejects becomes a SimulatorBuilder error carrying
// the parser's text.
Result<core::TokenSymbolPair, ModuleError> parse_pair(std::string_view text) {
    auto pair = core::TokenSymbolPair::parse(text);
    if (!pair) return err(builder_error(pair.error().text()));
    return std::move(pair).value();
}

// Constructor: a numeraire that does not form a valid token symbol raises ValueError with the
// symbol's error text. Otherwise the object holds a fresh builder.
PySpotOracleBuilder make(const py::Args& a) {
    const std::string numeraire = a.get<std::string>(0);
    log::Span span(log::Level::Trace, kTarget, "new");
    auto symbol = core::TokenSymbol::create(numeraire);
    if (!symbol) py::raise_value_error(symbol.error().text());
    return {SpotOracleBuilder(std::move(symbol).value())};
}

// Checks for the builder inline, because present needs a non-const object.
std::string numeraire(const PySpotOracleBuilder& self) {
    log::Span span(log::Level::Trace, kTarget, "numeraire");
    if (!self.builder) raise_taken();
    return std::string(self.builder->numeraire.text());
}

using AddProcess = Result<void, simulator::SimulatorError> (SpotOracleBuilder::*)(const simulator::SimulationTime&,
                                                                                  core::TokenSymbolPair,
                                                                                  const simulator::ProcessParameters&,
                                                                                  const simulator::SpotPoolLookup&);

// One stochastic process: the pair is checked first, then the time, then that the builder is there.
template <AddProcess Add>
Result<void, ModuleError> add_process(PySpotOracleBuilder& self, const py::Args& a) {
    // Arguments are read in positional order (seed, time, pair name, s0, mean, vol), so a
    // conversion failure of any of them comes before the pair or time is checked.
    simulator::ProcessParameters parameters;
    parameters.seed = a.get<std::uint64_t>(0);
    const auto time = a.get<py::Borrowed<PySimulationTime>>(1);
    const std::string name = a.get<std::string>(2);
    parameters.s0 = a.get<double>(3);
    parameters.mean = a.get<double>(4);
    parameters.vol = a.get<double>(5);
    core::TokenSymbolPair pair = OMBRELIX_TRY(parse_pair(name));
    const simulator::SimulationTime* simulation_time = OMBRELIX_TRY(simulation_time_of(*time));
    // Calls the chosen engine method through the member pointer, passing the lookup that gives
    // pairs no historical pool.
    auto added = (present(self).*Add)(*simulation_time, std::move(pair), parameters, spot_pool_lookup());
    if (!added) return err(builder_error(added.error().text()));
    return {};
}

// A source priced from its pair's historical pool: the pair is checked first, then the time, then that the
// builder is there. The pool lookup and the first chunk's start block the caller (lock held).
Result<void, ModuleError> add_historical_process(PySpotOracleBuilder& self, const py::Args& a) {
    const std::string name = a.get<std::string>(0);
    const auto time = a.get<py::Borrowed<PySimulationTime>>(1);
    core::TokenSymbolPair pair = OMBRELIX_TRY(parse_pair(name));
    const simulator::SimulationTime* simulation_time = OMBRELIX_TRY(simulation_time_of(*time));
    // Unlike the stochastic adders, this passes historical_pool_lookup.
    auto added = present(self).add_historical(*simulation_time, std::move(pair), historical_pool_lookup());
    if (!added) return err(builder_error(added.error().text()));
    return {};
}

// The values of a custom series: an int within 64 bits as it is, anything else through its text.
std::vector<std::optional<num::Decimal>> path_values(const py::Args& a, size_t i) {
    std::vector<std::optional<num::Decimal>> values;
    for (const simulator::Amount& amount : a.get<std::vector<simulator::Amount>>(i)) values.emplace_back(amount.inner);
    return values;
}

Result<void, ModuleError> add_custom_process(PySpotOracleBuilder& self, const py::Args& a) {
    const std::string name = a.get<std::string>(0);
    const auto timestamps = a.get<std::vector<std::int64_t>>(1);
    const auto values = path_values(a, 2);
    core::TokenSymbolPair pair = OMBRELIX_TRY(parse_pair(name));
    // No SimulationTime is taken here. A failure to convert the timestamps becomes a builder error
    // before the builder is touched.
    auto times = data::timestamps_to_datetimes(timestamps);
    if (!times) return err(builder_error(times.error().message()));
    auto added = present(self).add_custom_process(std::move(pair), *times, values);
    if (!added) return err(builder_error(added.error().text()));
    return {};
}

// The processes of a spot list given as Python objects (None: none), seeded 0, 1, ... in list order,
// appended after those already added. Its "correlation" has no effect; other keys are skipped unread. The
// entries that read in a way the caller may not expect are warned of before any is made.
Result<void, ModuleError> with_config(PySpotOracleBuilder& self, const py::Args& a) {
    const auto time = a.get<py::Borrowed<PySimulationTime>>(0);
    PyObject* config = a.raw(1);
    // The time is checked even when config is None, so None with an unusable time still fails.
    const simulator::SimulationTime* simulation_time = OMBRELIX_TRY(simulation_time_of(*time));
    std::vector<simulator::SpotProcessEntry> processes;
    if (config != Py_None) {
        // The Python object is read against the SpotList record's description. Both this read and
        // the conversion into a spot list fail as ObjectConversion errors.
        auto value = py::record_fields_of(config, describe(record::Tag<config::SpotList>{}));
        if (!value) return err(ModuleError(ModuleErrorKind::ObjectConversion, value.error().text()));
        auto spot_list = config::spot_list_from_python(*value);
        if (!spot_list) return err(ModuleError(ModuleErrorKind::ObjectConversion, spot_list.error().text()));
        config::warn_spot_readings(spot_list->spot_list, "spot_list");
        // The starting seed is always 0, so a second with_config call seeds its processes 0, 1,
        // ... again rather than continuing from the first call.
        auto made = config::spot_list_to_processes(spot_list->spot_list, *simulation_time, 0,
                                                   {spot_pool_lookup(), historical_pool_lookup()});
        // full_chain keeps the failure's causes in the error text.
        if (!made) return err(builder_error(made.error().full_chain()));
        processes = std::move(made).value();
    }
    // The builder is reached only after every process is made. A taken builder therefore raises
    // after the warnings were already issued, and no failure leaves the builder with only some of
    // the processes.
    SpotOracleBuilder& builder = present(self);
    for (simulator::SpotProcessEntry& process : processes) builder.processes.push_back(std::move(process));
    return {};
}

py::Ref mandatory_tokens(PySpotOracleBuilder& self) {
    log::Span span(log::Level::Trace, kTarget, "mandatory_tokens");
    // Builds a new Python set of the token texts. A failed add throws the pending Python error.
    py::Ref set = py::Ref::check(PySet_New(nullptr));
    for (const core::TokenSymbol& token : present(self).mandatory_tokens) {
        if (PySet_Add(set.get(), py::to_py(token.text()).get()) < 0) py::throw_error_set();
    }
    return set;
}

// Takes the spot-oracle builder out of its object (taken from then on, even when the shared-state builder
// cannot be made).
Result<PySharedStateBuilder, ModuleError> make_shared_state(const py::Args& a) {
    auto spot = a.get<py::BorrowedMut<PySpotOracleBuilder>>(0);
    if (!spot->builder) raise_taken();
    // Moving leaves the optional engaged with a moved-from builder, so the reset is what makes
    // later uses see the object as taken.
    SpotOracleBuilder builder = std::move(*spot->builder);
    spot->builder.reset();
    auto shared = simulator::SharedStateBuilder::create(std::move(builder));
    if (!shared) return err(builder_error(shared.error().message()));
    return PySharedStateBuilder{std::move(shared).value()};
}

}  // namespace

// Unlike present, an empty object yields a builder error instead of raising, so the caller decides
// what to do with it.
Result<simulator::SharedStateBuilder*, ModuleError> PySharedStateBuilder::get() {
    if (!builder) return err(builder_error("Uninitialized or already taken BuilderSharedState"));
    return &*builder;
}

Result<simulator::SharedStateBuilder, ModuleError> PySharedStateBuilder::take() {
    simulator::SharedStateBuilder* present = OMBRELIX_TRY(get());
    // Moved out and then reset, the same way make_shared_state empties its source.
    simulator::SharedStateBuilder out = std::move(*present);
    builder.reset();
    return out;
}

const simulator::SpotPoolLookup& spot_pool_lookup() {
    // Function-local statics: built once on the first call, with initialisation the language makes
    // thread-safe, and returned by reference to every caller.
    static const simulator::NoPoolLookup lookup;
    return lookup;
}

const simulator::SpotPoolLookup& historical_pool_lookup() {
    static const data::DalvorinPoolLookup lookup;
    return lookup;
}

}  // namespace ombrelix::bindings

namespace ombrelix::py {

// Registers SpotOracleBuilder in module ombrelix. numeraire is a getter-only property. The three
// stochastic adders are instances of one template that differ only in the engine method. The
// constructor takes the numeraire.
template <>
ClassDef class_def<bindings::PySpotOracleBuilder>() {
    using namespace bindings;
    const Doc& doc = docs::ombrelix::SpotOracleBuilder;
    ClassDef def = documented_class(doc, "ombrelix", "ombrelix::spot_oracle::builder::SpotOracleBuilder");
    def.getset = {documented_getter<&numeraire>(docs::SpotOracleBuilder::numeraire)};
    def.methods = {
        documented_method<&add_process<&SpotOracleBuilder::add_gbm_process>>(docs::SpotOracleBuilder::add_gbm_process),
        documented_method<&add_process<&SpotOracleBuilder::add_wgn_process>>(docs::SpotOracleBuilder::add_wgn_process),
        documented_method<&add_process<&SpotOracleBuilder::add_ou_process>>(docs::SpotOracleBuilder::add_ou_process),
        documented_method<&add_historical_process>(docs::SpotOracleBuilder::add_historical_process),
        documented_method<&with_config>(docs::SpotOracleBuilder::with_config),
        documented_method<&add_custom_process>(docs::SpotOracleBuilder::add_custom_process),
        documented_method<&mandatory_tokens>(docs::SpotOracleBuilder::mandatory_tokens),
    };
    def.slots = {constructor<&make>(doc.name, doc.signature)};
    return def;
}

template <>
ClassDef class_def<bindings::PySharedStateBuilder>() {
    using namespace bindings;
    const Doc& doc = docs::ombrelix::SharedStateBuilder;
    ClassDef def = documented_class(doc, "ombrelix", "ombrelix::spot_oracle::builder::SharedStateBuilder");
    // SharedStateBuilder exposes only its constructor, which takes a SpotOracleBuilder and empties
    // it.
    def.slots = {constructor<&make_shared_state>(doc.name, doc.signature)};
    return def;
}

}  // namespace ombrelix::py
