/*
 * Binds the native pool factory as a Python class of the top-level module: made without arguments,
 * it gives the JSON schema of one pool's start and builds pools into a simulation. Both build
 * methods take a simulation time and a shared state builder, print the configuration to standard
 * output, sanitise its decimals, print it again, read it as a record and hand it to the native
 * pool code. Each protocol and transaction generator that comes back is wrapped in its Python
 * adapter. A failure at any step returns a ModuleError before anything is built.
 */
#include "bindings/implementations/py_uniswap_v3_native_factory.hpp"

#include <unistd.h>

#include "bindings/docstrings.hpp"
#include "bindings/implementations/pool_config_reading.hpp"
#include "bindings/object_binding/adapters.hpp"
#include "bindings/py/interrupt.hpp"
#include "bindings/spot_oracle/py_spot_oracle_builder.hpp"
#include "bindings/time/py_simulation_time.hpp"
#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/config/factory_config_schema.hpp"
#include "ombrelix/config/native_protocol_factory.hpp"
#include "ombrelix/generators/builder_pool_sources.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::bindings {
namespace {

using protocols::UniswapV3Factory;

// The log target of every trace span opened here.
constexpr std::string_view kTarget = "ombrelix::implementations::uniswap_v3_native_factory";

// Writes the whole text to the process's standard output (the descriptor, not Python's sys.stdout).
void write_stdout(std::string_view text) {
    while (!text.empty()) {
        // A write may take fewer bytes than asked for, so the loop goes on with the rest until all
        // of it is written.
        const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        // A failed or empty write ends the loop and leaves the rest unwritten.
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// pprint.pformat(value) and a line feed after `heading`; any failure prints nothing and is forgotten.
void dump(std::string_view heading, PyObject* value) {
    py::Ref module = py::Ref::steal(PyImport_ImportModule("pprint"));
    // Each step runs only if the one before succeeded, so one cleared error at the end covers a
    // failure at any of them.
    py::Ref pformat = module ? py::Ref::steal(PyObject_GetAttrString(module.get(), "pformat")) : py::Ref();
    py::Ref text = pformat ? py::Ref::steal(PyObject_CallOneArg(pformat.get(), value)) : py::Ref();
    // A pformat result that is not a str also ends in printing nothing.
    const char* utf8 = text && PyUnicode_Check(text.get()) ? PyUnicode_AsUTF8(text.get()) : nullptr;
    if (utf8 == nullptr) {
        py::clear_raised_exception();
        return;
    }
    write_stdout(std::string(heading) + utf8 + "\n");
}

// The configuration dumped, its decimals made texts, the result dumped again. A failed import of
// decimal.Decimal is the Binding error of its exception, as is a failed sanitising.
Result<py::Ref, ModuleError> sanitized_config(PyObject* config) {
    // The untouched configuration is printed first, with no heading.
    dump("", config);
    py::Ref sanitized;
    try {
        sanitized = sanitize_py_value(config, py::decimal_type());
    } catch (const py::PyErrorSet&) {
        // The Python error thrown by the walk becomes the Binding error built from it.
        return err(ModuleError::binding_from_raised());
    }
    dump("SANITIZED CONFIG:\n", sanitized.get());
    return sanitized;
}

// Each part as its Python adapter (adapt_protocol, adapt_tx_generator), in order.
template <class Part>
py::Ref adapted_list(std::vector<std::unique_ptr<Part>>& parts, py::Ref (*adapt)(std::unique_ptr<Part>)) {
    py::Ref list = py::Ref::check(PyList_New(0));
    for (auto& part : parts) {
        // Each part is moved into its adapter, so the vector is left holding empty pointers; the
        // list takes its own reference to each adapter.
        if (PyList_Append(list.get(), adapt(std::move(part)).get()) < 0) py::throw_error_set();
    }
    return list;
}

// The factory holds nothing, so the constructor ignores any arguments and every instance behaves
// the same.
UniswapV3Factory make(const py::Args&) { return UniswapV3Factory{}; }

// The JSON schema of what `build` reads, the same text on every call. The generated document always has text
// keys, so it always writes.
std::string one_schema(const UniswapV3Factory&) {
    log::Span span(log::Level::Trace, kTarget, "one_schema");
    auto text = config::initial_state_schema_text();
    if (!text) panic(text.error().message());
    return std::move(*text);
}

Result<py::Ref, ModuleError> build(const UniswapV3Factory&, const py::Args& a) {
    // All four arguments are read before any work, so a wrong argument type raises before anything
    // is sanitised or built.
    const std::string name = a.get<std::string>(0);
    const auto time = a.get<py::Borrowed<PySimulationTime>>(1);
    const auto shared = a.get<py::BorrowedMut<PySharedStateBuilder>>(2);
    // The configuration is taken as the raw object because it is sanitised and read here rather
    // than converted.
    PyObject* config = a.raw(3);
    log::Span span(log::Level::Trace, kTarget, "build");

    // Each OMBRELIX_TRY returns its error at once, so the steps run in this order and a bad pool
    // name is reported only after the configuration has been read.
    const simulator::SimulationTime* simulation_time = OMBRELIX_TRY(simulation_time_of(*time));
    simulator::SharedStateBuilder* builder = OMBRELIX_TRY(shared->get());
    const py::Ref sanitized = OMBRELIX_TRY(sanitized_config(config));
    const protocols::InitialState initial_state = OMBRELIX_TRY(read_initial_state(sanitized.get()));
    auto pool_name = core::IdentifierOrAddr::create(name);
    // A name that is neither an identifier nor an address is a Parse error carrying the parser's
    // text.
    if (!pool_name) return err(ModuleError(ModuleErrorKind::Parse, pool_name.error().text()));

    // The pool's data sources come from the shared state builder.
    generators::BuilderPoolSources sources(*builder);
    auto built = protocols::create_pool(*pool_name, *simulation_time, sources.sources(), initial_state);
    if (!built) return err(ModuleError(ModuleErrorKind::ProtocolFactory, built.error().message()));

    py::Ref generators = adapted_list(built->generators, &adapt_tx_generator);
    // build hands back only the first protocol, with every generator, as (protocol, generators).
    py::Ref protocol = adapt_protocol(std::move(built->protocols.front()));
    return py::to_py(std::make_tuple(std::move(protocol), std::move(generators)));
}

// Every pool of a simulation or back-test configuration: (protocols, generators).
Result<py::Ref, ModuleError> build_from_config(const UniswapV3Factory&, const py::Args& a) {
    const auto time = a.get<py::Borrowed<PySimulationTime>>(0);
    const auto shared = a.get<py::BorrowedMut<PySharedStateBuilder>>(1);
    PyObject* config = a.raw(2);
    log::Span span(log::Level::Trace, kTarget, "build_from_config");

    const simulator::SimulationTime* simulation_time = OMBRELIX_TRY(simulation_time_of(*time));
    simulator::SharedStateBuilder* builder = OMBRELIX_TRY(shared->get());
    const py::Ref sanitized = OMBRELIX_TRY(sanitized_config(config));
    // Read after sanitising, so Decimal values reach the reader as texts.
    const protocols::UniswapV3FactoryConfig pools = OMBRELIX_TRY(read_factory_config(sanitized.get()));

    // Unlike build, the whole builder is passed on and every pool of the configuration is made.
    auto built = config::create_native_pools(pools, *simulation_time, *builder);
    if (!built) return err(ModuleError(ModuleErrorKind::ProtocolFactory, built.error().message()));

    // Both halves are lists here: (protocols, generators).
    py::Ref protocols = adapted_list(built->protocols, &adapt_protocol);
    py::Ref generators = adapted_list(built->generators, &adapt_tx_generator);
    return py::to_py(std::make_tuple(std::move(protocols), std::move(generators)));
}

}  // namespace

}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<protocols::UniswapV3Factory>() {
    using namespace bindings;
    const Doc& doc = docs::implementations::UniswapV3NativeFactory;
    // The class lives in the top-level module ombrelix, not in a submodule.
    ClassDef def = documented_class(doc, "ombrelix", "ombrelix::implementations::UniswapV3NativeFactory");
    def.methods = {documented_method<&one_schema>(docs::UniswapV3NativeFactory::one_schema),
                   documented_method<&build>(docs::UniswapV3NativeFactory::build),
                   documented_method<&build_from_config>(docs::UniswapV3NativeFactory::build_from_config)};
    def.slots = {constructor<&make>(doc.name, doc.signature)};
    return def;
}

}  // namespace ombrelix::py
