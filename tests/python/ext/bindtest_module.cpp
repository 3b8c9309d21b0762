// A test-only extension that exercises the binding layer through small functions and classes, so the real
// module's surface holds only its own functions and classes.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "bindings/metrics/py_metric_name.hpp"
#include "bindings/metrics/py_observable_description.hpp"
#include "bindings/module_error.hpp"
#include "bindings/object_binding/adapters.hpp"
#include "bindings/object_binding/object_bindings.hpp"
#include "bindings/object_binding/protocol_binding.hpp"
#include "bindings/object_binding/tx_generator_binding.hpp"
#include "bindings/payload/payload.hpp"
#include "bindings/payload/pickled_object.hpp"
#include "bindings/py/interrupt.hpp"
#include "bindings/py/module.hpp"
#include "bindings/py/record_value.hpp"
#include "bindings/start_up.hpp"
#include "bindings/tx_request/py_actor_handle.hpp"
#include "bindings/tx_request/tx_request_conversions.hpp"
#include "bindings/wallet/wallet_exchange.hpp"
#include "ombrelix/core/owned_ref.hpp"
#include "ombrelix/data/engine_queries/block_queries.hpp"
#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/tx_request_form.hpp"
#include "ombrelix/util/process_runtimes.hpp"
#include "ombrelix/util/user_warning.hpp"

namespace ombrelix::bindtest {
namespace {

using py::Args;
using py::Ref;

std::string echo_str(const Args& a) { return a.get<std::string>(0); }

double add(const Args& a) { return a.get<double>(0) + a.get_or<double>(1, 0.0); }

std::int64_t add_ints(const Args& a) { return a.get<std::int64_t>(0) + a.get_or<std::int64_t>(1, 0); }

double sum_list(const Args& a) {
    double total = 0;
    for (double v : a.get<std::vector<double>>(0)) total += v;
    return total;
}

bool flag(const Args& a) { return a.get<bool>(0); }

std::optional<std::string> keyword_only(const Args& a) { return a.get<std::optional<std::string>>(0); }

// Through 32 signed bytes and back, as 256-bit values travel.
Ref int256_roundtrip(const Args& a) {
    std::array<unsigned char, 32> bytes{};
    try {
        py::int_to_bytes(a.raw(0), bytes.data(), bytes.size(), true);
    } catch (const py::PyErrorSet&) {
        py::prefix_argument_error(a.name(0));
        throw;
    }
    return py::int_from_bytes(bytes.data(), bytes.size(), true);
}

Ref decimal_roundtrip(const Args& a) { return py::make_decimal(py::decimal_text(a.raw(0))); }

std::pair<std::int64_t, std::uint32_t> datetime_to_unix(const Args& a) {
    auto t = py::datetime_to_utc(a.raw(0));
    return {t.seconds, t.nanos};
}

Ref datetime_from_unix(const Args& a) {
    return py::datetime_from_utc({a.get<std::int64_t>(0), a.get_or<std::uint32_t>(1, 0)});
}

Result<void, bindings::ModuleError> raise_module_error(const Args& a) {
    auto kind = static_cast<bindings::ModuleErrorKind>(a.get<int>(0));
    auto message = a.get<std::string>(1);
    auto causes = a.get_or<std::vector<std::string>>(2, {});
    if (!causes.empty() || kind == bindings::ModuleErrorKind::ProtocolFactory) {
        return err(bindings::ModuleError::from_error(kind, Error(message, causes)));
    }
    return err(bindings::ModuleError(kind, message));
}

Result<void, bindings::ModuleError> raise_invalid_timestamp(const Args& a) {
    return err(bindings::ModuleError::invalid_timestamp(a.get<std::int64_t>(0)));
}

// Calls obj.next() the way the engine calls user code.
Result<Ref, bindings::ModuleError> call_next(const Args& a) {
    Ref result = Ref::steal(PyObject_CallMethod(a.raw(0), "next", nullptr));
    if (!result) return err(bindings::ModuleError::from_failed_call());
    return result;
}

Result<void, bindings::ModuleError> check_methods(const Args& a) {
    return bindings::check_callables(a.raw(0), {"next", "id"});
}

std::string debug_of(const Args& a) {
    return bindings::ModuleError(static_cast<bindings::ModuleErrorKind>(a.get<int>(0)), a.get<std::string>(1)).debug();
}

std::string timestamp_debug(const Args& a) {
    return bindings::ModuleError::invalid_timestamp(a.get<std::int64_t>(0)).debug();
}

// The JSON text of an object's record value; ValueError with the conversion's message.
std::string record_value_json(const Args& a) {
    auto value = py::record_value_of(a.raw(0));
    if (!value.ok()) py::raise_value_error(value.error().text());
    auto json = record::to_json(value.value());
    if (!json.ok()) py::raise_value_error(json.error().text());
    return json.value();
}

// A generic payload read from a Python object, as JSON text; ValueError with the reader's message.
std::string read_generic_payload(const Args& a) {
    auto payload = py::read_record<simulator::GenericPayload>(a.raw(0));
    if (!payload.ok()) py::raise_value_error(payload.error().text());
    return record::to_json(payload.value()).value();
}

// A JSON text back as a plain Python value.
Ref json_to_py(const Args& a) {
    auto value = record::from_json<record::Value>(a.get<std::string>(0));
    if (!value.ok()) py::raise_value_error(value.error().text());
    return py::value_to_py(value.value());
}

// ---- transaction requests and their records ----

// An engine request as a dict: its texts, order, payload tag, and the payload (the Python object of a
// "PyObject" payload, the JSON value of any other).
Ref request_as_dict(simulator::TxRequest&& request) {
    std::vector<std::pair<std::string, Ref>> fields;
    fields.emplace_back("protocol", py::to_py(request.protocol.text()));
    fields.emplace_back("source", py::to_py(request.source.view()));
    fields.emplace_back("sender", py::to_py(request.sender.lower_hex()));
    fields.emplace_back("order", py::to_py(request.order));
    fields.emplace_back("tag", py::to_py(request.payload->type_tag()));
    auto* held = request.payload->get_if<bindings::Payload>();
    fields.emplace_back("payload", held ? held->inner.ref() : py::value_to_py(request.payload->json_value()));
    return py::to_py_dict(fields);
}

// The engine request of a Python one, or the conversion's module error.
Result<simulator::TxRequest, bindings::ModuleError> engine_request(const Args& a) {
    return bindings::try_into(a.get<bindings::PyTxRequest>(0));
}

// tx_request_text(tx, format): the engine request written as "json", "msgpack" or "msgpack_named";
// ValueError with the writer's failure.
Result<Ref, bindings::ModuleError> tx_request_text(const Args& a) {
    simulator::TxRequest request = OMBRELIX_TRY(engine_request(a));
    const std::string format = a.get<std::string>(1);
    if (format == "json") {
        auto json = record::to_json(request);
        if (!json.ok()) py::raise_value_error(json.error().text());
        return py::to_py(json.value());
    }
    const record::Bytes bytes = record::to_msgpack(request, {.named = format == "msgpack_named"});
    return py::bytes_to_py({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// read_tx_request(data, allow_pickle=True): an engine request read from JSON text (str) or MessagePack
// (bytes), as request_as_dict gives it; ValueError with the reader's message.
Ref read_tx_request(const Args& a) {
    const bindings::PickleReading pickles(a.get_or<bool>(1, true));
    PyObject* data = a.raw(0);
    Result<simulator::TxRequest, record::ReadError> request =
        PyUnicode_Check(data) ? record::from_json<simulator::TxRequest>(py::from_py<std::string>(data))
                              : record::from_msgpack<simulator::TxRequest>(py::bytes_of(data));
    if (!request.ok()) py::raise_value_error(request.error().text());
    return request_as_dict(std::move(request).value());
}

// A request through the engine and back, as a Python protocol's execute_tx receives it.
Result<Ref, bindings::ModuleError> round_trip(const Args& a) {
    simulator::TxRequest request = OMBRELIX_TRY(engine_request(a));
    return py::wrap(OMBRELIX_TRY(bindings::try_from(std::move(request))));
}

// The JSON value of a "PyObject" payload holding `obj`, or None.
Ref py_object_json_value(const Args& a) {
    const record::Value value =
        simulator::PayloadOf<bindings::Payload>(bindings::Payload{bindings::HeldObject::borrow(a.raw(0))}).json_value();
    return value.is_null() ? py::to_py(py::None{}) : py::value_to_py(value);
}

// An actor handle over a new pending list, and the list emptied as the engine empties it.
Ref actor_handle(const Args& a) {
    auto name = core::Identifier::create(a.get<std::string>(0));
    if (!name.ok()) py::raise_value_error(name.error().text());
    return py::wrap(bindings::PyActorHandle{{std::move(name).value(), std::make_shared<simulator::PendingRequests>()}});
}
Ref drain_actor(const Args& a) {
    auto handle = a.get<py::Borrowed<bindings::PyActorHandle>>(0);
    std::vector<simulator::TxRequest> requests = handle->inner.queue->drain();
    Ref list = Ref::check(PyList_New(0));
    for (simulator::TxRequest& request : requests) {
        if (PyList_Append(list.get(), request_as_dict(std::move(request)).get()) < 0) py::throw_error_set();
    }
    return list;
}

// read_next_result as a generator binding reads it: (request dicts, block).
Ref next_result(const Args& a) {
    auto [requests, block] = bindings::read_next_result(a.raw(0));
    Ref list = Ref::check(PyList_New(0));
    for (bindings::PyTxRequest& request : requests) {
        if (PyList_Append(list.get(), py::wrap(std::move(request)).get()) < 0) py::throw_error_set();
    }
    return py::to_py(std::make_tuple(list, block));
}

// ---- generators and protocols written in Python ----

// A Python generator (kind "generator") or protocol ("protocol") as the builder takes it: its record fields
// as a dict, or the builder's module error.
Result<Ref, bindings::ModuleError> binding_of(const Args& a) {
    const std::string kind = a.get<std::string>(1);
    std::vector<std::pair<std::string, Ref>> fields;
    if (kind == "generator") {
        auto made = OMBRELIX_TRY(bindings::tx_generator_from_python(a.raw(0)));
        fields.emplace_back("type_tag", py::to_py(made->type_tag()));
        if (auto* binding = dynamic_cast<bindings::TxGeneratorBinding*>(made.get())) {
            fields.emplace_back("inner", binding->fields().inner.ref());
            fields.emplace_back("id", py::to_py(binding->fields().id.text()));
            fields.emplace_back("is_observable", py::to_py(binding->fields().is_observable));
            fields.emplace_back("is_observable_consumer", py::to_py(binding->fields().is_observable_consumer));
        }
    } else {
        auto made = OMBRELIX_TRY(bindings::protocol_from_python(a.raw(0)));
        fields.emplace_back("type_tag", py::to_py(made->type_tag()));
        fields.emplace_back("id", py::to_py(made->id().text()));
        fields.emplace_back("held", bindings::held_protocol_object(*made)
                                        ? Ref::borrow(bindings::held_protocol_object(*made))
                                        : py::to_py(py::None{}));
        if (auto* binding = dynamic_cast<bindings::ProtocolBinding*>(made.get()))
            fields.emplace_back("is_observable", py::to_py(binding->fields().is_observable));
    }
    return py::to_py_dict(fields);
}

// The metadata objects Python gets from an engine wallet whose store holds `metadata` ({key: bytes}), its
// bytes admitted or not: {key: object} for those that crossed.
Ref engine_wallet_metadata(const Args& a) {
    simulator::Wallet wallet{.actor_name = core::Identifier::create("w").value()};
    PyObject* entries = a.raw(0);
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t at = 0;
    while (PyDict_Next(entries, &at, &key, &value)) {
        const auto bytes = py::bytes_of(value);
        wallet.user_metadata_store.emplace(
            py::from_py<std::string>(key),
            simulator::PickledMetadata{std::vector<std::uint8_t>(bytes.begin(), bytes.end()), a.get<bool>(1)});
    }
    std::vector<std::pair<std::string, Ref>> crossed;
    for (auto& [name, object] : bindings::from_engine_wallet(std::move(wallet)).py_metadata_objects)
        crossed.emplace_back(name, std::move(object));
    return py::to_py_dict(crossed);
}

// The extension's own copies of the module's classes that the bindings check objects against.
Ref classes() {
    std::vector<std::pair<std::string, Ref>> types;
    types.emplace_back("MetricName", Ref::borrow(reinterpret_cast<PyObject*>(py::type_of<bindings::PyMetricName>())));
    types.emplace_back("ObservableDescription",
                       Ref::borrow(reinterpret_cast<PyObject*>(py::type_of<bindings::PyObservableDescription>())));
    return py::to_py_dict(types);
}

// An adapter holding the binding of `obj` (so that one binding can be used across calls).
Result<Ref, bindings::ModuleError> adapt(const Args& a) {
    return bindings::adapt_tx_generator(OMBRELIX_TRY(bindings::tx_generator_from_python(a.raw(0))));
}

// A generator or protocol binding written in its tagged form as "json" or "msgpack" (ValueError with the
// writer's failure), and read back from such data.
Result<Ref, bindings::ModuleError> binding_text(const Args& a) {
    const std::string format = a.get<std::string>(2);
    record::Value written;
    auto write = [&](auto& writer, auto& made) {
        using Tagged =
            std::conditional_t<std::is_same_v<std::decay_t<decltype(made)>, std::unique_ptr<simulator::TxGenerator>>,
                               simulator::TaggedTxGenerator, simulator::TaggedProtocol>;
        Tagged::write(writer, made);
    };
    auto emit = [&](auto made) -> Ref {
        if (format == "json") {
            std::string out;
            record::JsonWriter w(out);
            write(w, made);
            if (w.failure()) py::raise_value_error(*w.failure());
            return py::to_py(out);
        }
        record::Bytes out;
        record::MsgpackWriter w(out, {.named = format == "msgpack_named"});
        write(w, made);
        return py::bytes_to_py({reinterpret_cast<const std::uint8_t*>(out.data()), out.size()});
    };
    if (a.get<std::string>(1) == "generator") return emit(OMBRELIX_TRY(bindings::tx_generator_from_python(a.raw(0))));
    return emit(OMBRELIX_TRY(bindings::protocol_from_python(a.raw(0))));
}

template <class Pointer, class Tagged>
Pointer read_tagged(PyObject* data) {
    const bindings::PickleReading pickles(true);
    Pointer out;
    record::Status status;
    if (PyUnicode_Check(data)) {
        const std::string text = py::from_py<std::string>(data);
        record::JsonTextReader r(text);
        status = Tagged::read(r, out);
    } else {
        record::MsgpackReader r(py::bytes_of(data));
        status = Tagged::read(r, out);
    }
    if (!status.ok()) py::raise_value_error(status.error().text());
    return out;
}

// The fields of a binding read from its tagged form.
Ref read_binding(const Args& a) {
    std::vector<std::pair<std::string, Ref>> fields;
    if (a.get<std::string>(1) == "generator") {
        auto made = read_tagged<std::unique_ptr<simulator::TxGenerator>, simulator::TaggedTxGenerator>(a.raw(0));
        const auto& f = dynamic_cast<bindings::TxGeneratorBinding&>(*made).fields();
        fields.emplace_back("inner", f.inner.ref());
        fields.emplace_back("id", py::to_py(f.id.text()));
        fields.emplace_back("is_observable", py::to_py(f.is_observable));
        fields.emplace_back("is_observable_consumer", py::to_py(f.is_observable_consumer));
    } else {
        auto made = read_tagged<std::unique_ptr<simulator::Protocol>, simulator::TaggedProtocol>(a.raw(0));
        const auto& f = dynamic_cast<bindings::ProtocolBinding&>(*made).fields();
        fields.emplace_back("inner", f.inner.ref());
        fields.emplace_back("id", py::to_py(f.id.text()));
        fields.emplace_back("is_observable", py::to_py(f.is_observable));
    }
    return py::to_py_dict(fields);
}

// build_tx_payload(protocol, source, sender, args_json) as the engine would call it: the request as
// request_as_dict gives it, or RuntimeError with the engine error's text.
Ref build_tx_payload(const Args& a) {
    auto protocol = bindings::protocol_from_python(a.raw(0));
    if (!protocol.ok()) py::raise_runtime_error(protocol.error().text());
    auto args = record::from_json<record::Value>(a.get<std::string>(3));
    if (!args.ok()) py::raise_value_error(args.error().text());
    auto made = (*protocol)->build_tx_payload(core::SharedStr(a.get<std::string>(1)),
                                              core::EthAddr::parse(a.get<std::string>(2)).value(), args.value());
    if (!made.ok()) py::raise_runtime_error(made.error().message());
    return request_as_dict(std::move(made).value());
}

// The observable and consumer calls of a generator binding over a new registry and the synthetic time of
// blocks 0 to 200: describe -> the description's debug text; initialize -> None; consume(block) ->
// (number of metric names, next block). RuntimeError with the engine error's text.
Ref generator_call(const Args& a) {
    auto made = bindings::tx_generator_from_python(a.raw(0));
    if (!made.ok()) py::raise_runtime_error(made.error().text());
    const std::string call = a.get<std::string>(1);
    const fields::MetricRegistry metrics;
    const auto& registry = metrics.registry();
    auto fail = [](const Error& e) { py::raise_runtime_error(e.message()); };
    if (call == "describe") {
        auto d = (*made)->as_observable()->describe(registry);
        if (!d.ok()) fail(d.error());
        return py::to_py(d.value().debug_text());
    }
    if (call == "initialize") {
        auto r = (*made)->as_observable_consumer()->initialize(registry, record::UtcDateTime{});
        if (!r.ok()) fail(r.error());
        return py::to_py(py::None{});
    }
    const auto time = simulator::SimulationTime::make(0, 200);
    const simulator::SimulationClock clock(time, a.get_or<std::uint64_t>(2, 0));
    auto r = (*made)->as_observable_consumer()->required_observables(registry, clock);
    if (!r.ok()) fail(r.error());
    return py::to_py(std::make_tuple(r.value().now.size(), r.value().next_block.block()));
}

void fault(const Args& a) { panic(a.get<std::string>(0)); }

// keep_warnings(texts, fail=False): keeps each text as the engine keeps a warning for the caller, then raises
// ValueError("failed") when asked to, or when `fail` is a callable that raises (its exception taken as the
// module takes a callback's: an interrupt is kept); the call's end issues them.
void keep_warnings(const Args& a) {
    util::open_user_warning_queue();
    for (std::string& text : a.get<std::vector<std::string>>(0)) util::warn_user("bindtest", std::move(text));
    PyObject* fail = a.given(1) ? a.raw(1) : Py_False;
    if (PyCallable_Check(fail)) {
        if (py::Ref::steal(PyObject_CallNoArgs(fail))) return;
        py::clear_raised_exception();
        py::raise_value_error("failed");
    }
    if (a.get_or<bool>(1, false)) py::raise_value_error("failed");
}

// runtime_sleep(ms): a task on the simulator's runtime that waits `ms` milliseconds, or until it is stopped;
// True when it waited the whole time.
bool runtime_sleep(const Args& a) {
    const auto duration = std::chrono::milliseconds(a.get<std::int64_t>(0));
    auto runtime = util::simulator_runtime();
    if (!runtime.ok()) py::raise_runtime_error(runtime.error().message());
    return (*runtime)->block_on([duration](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        (void)wake.wait_for(lock, stop, duration, [] { return false; });
        return !stop.stop_requested();
    });
}

// nested_block_on(): a runtime task that blocks on the runtime itself (an internal fault).
int nested_block_on(const Args&) {
    auto runtime = util::simulator_runtime();
    if (!runtime.ok()) py::raise_runtime_error(runtime.error().message());
    util::AsyncRuntime& pool = **runtime;
    return pool.block_on([&pool] { return pool.block_on([] { return 1; }); });
}

// blocks_by_number(url, cache_dir, begin, end): the cached block query on the data providers' runtime, with
// a client of its own (the data service at `url`, the Cache action); the number of rows.
std::size_t blocks_by_number(const Args& a) {
    data::CacheSettings settings;
    settings.cache_dir = a.get<std::string>(1);
    auto source = std::make_shared<const data::DataSource>(
        data::DataSource{data::EndpointDescriptor{a.get<std::string>(0), std::nullopt, false}, std::nullopt});
    const data::DalvorinClient client(settings, std::move(source));
    const auto begin = a.get<std::uint64_t>(2);
    const auto end = a.get<std::uint64_t>(3);
    auto runtime = util::data_provider_runtime();
    if (!runtime.ok()) py::raise_runtime_error(runtime.error().message());
    auto rows = (*runtime)->block_on(
        [&](std::stop_token stop) { return data::engine_queries::blocks_by_number(client, begin, end, stop); });
    if (!rows.ok()) py::raise_runtime_error(rows.error().text());
    return rows->size();
}

// ---- classes ----

struct Counter {
    std::int64_t value = 0;
};

Counter counter_new(const Args& a) { return Counter{a.get_or<std::int64_t>(0, 0)}; }
std::int64_t counter_get(const Counter& c) { return c.value; }
void counter_incr(Counter& c) { ++c.value; }
// Holds a shared borrow of self while Python code runs.
Ref counter_peek_with(const Counter&, const Args& a) { return Ref::check(PyObject_CallNoArgs(a.raw(0))); }
// Holds an exclusive borrow of self while Python code runs.
Ref counter_update_with(Counter& c, const Args& a) {
    ++c.value;
    return Ref::check(PyObject_CallNoArgs(a.raw(0)));
}
// Borrows one counter exclusively and another shared.
std::int64_t counter_absorb(Counter& c, const Args& a) {
    auto other = a.get<py::Borrowed<Counter>>(0);
    c.value += other->value;
    return c.value;
}

struct Unsendable {
    int value = 7;
};
Unsendable unsendable_new(const Args&) { return {}; }
int unsendable_get(const Unsendable& u) { return u.value; }

// A value lent to Python for the length of one call.
struct LentCounter {
    core::MutRefHandle<Counter> handle;
};
std::int64_t lent_get(const LentCounter& l) { return l.handle.borrow()->value; }
void lent_incr(const LentCounter& l) { ++l.handle.borrow_mut()->value; }

// lend(fn): lends a fresh counter to fn for the call, then returns its final value.
std::int64_t lend(const Args& a) {
    auto counter = std::make_shared<Counter>();
    {
        core::OwnedRefMut<Counter> guard(counter);
        Ref lent = py::wrap(LentCounter{guard.handle()});
        Ref r = Ref::check(PyObject_CallOneArg(a.raw(0), lent.get()));
    }
    return counter->value;
}

}  // namespace
}  // namespace ombrelix::bindtest

namespace ombrelix::py {
using namespace ombrelix::bindtest;

template <>
ClassDef class_def<Counter>() {
    ClassDef def;
    def.name = "Counter";
    def.module = "_ombrelix_bindtest";
    def.doc = doc_with_signature("Counter", "(start=0)", "A counter.");
    def.native_path = "bindtest::Counter";
    def.methods = {
        method<&counter_incr>("incr", "($self)", "", "Counter"),
        method<&counter_peek_with>("peek_with", "($self, fn)", "", "Counter"),
        method<&counter_update_with>("update_with", "($self, fn)", "", "Counter"),
        method<&counter_absorb>("absorb", "($self, other)", "", "Counter"),
    };
    def.getset = {getter<&counter_get>("value")};
    def.slots = {constructor<&counter_new>("Counter", "(start=0)")};
    return def;
}

template <>
ClassDef class_def<Unsendable>() {
    ClassDef def;
    def.name = "Unsendable";
    def.module = "_ombrelix_bindtest";
    def.native_path = "bindtest::Unsendable";
    def.thread_bound = true;
    def.methods = {method<&unsendable_get>("get", "($self)", "", "Unsendable")};
    def.slots = {constructor<&unsendable_new>("Unsendable", "()")};
    return def;
}

template <>
ClassDef class_def<LentCounter>() {
    ClassDef def;
    def.name = "LentCounter";
    def.module = "_ombrelix_bindtest";
    def.native_path = "bindtest::LentCounter";
    def.methods = {
        method<&lent_get>("get", "($self)", "", "LentCounter"),
        method<&lent_incr>("incr", "($self)", "", "LentCounter"),
    };
    return def;
}

}  // namespace ombrelix::py

namespace {

PyModuleDef g_def = {
    PyModuleDef_HEAD_INIT, "_ombrelix_bindtest", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

PyObject* init() {
    using namespace ombrelix;
    using namespace ombrelix::bindtest;
    bindings::start_up(bindings::StartUp::TestExtension);
    py::Ref module = py::Ref::check(PyModule_Create(&g_def));
    py::ModuleBuilder m(module.get());
    m.add_function(py::function<&echo_str>("echo_str", "(text)", ""));
    m.add_function(py::function<&record_value_json>("record_value_json", "(value)", ""));
    m.add_function(py::function<&read_generic_payload>("read_generic_payload", "(value)", ""));
    m.add_function(py::function<&json_to_py>("json_to_py", "(text)", ""));
    m.add_function(py::function<&tx_request_text>("tx_request_text", "(tx, format)", ""));
    m.add_function(py::function<&read_tx_request>("read_tx_request", "(data, allow_pickle=True)", ""));
    m.add_function(py::function<&round_trip>("round_trip", "(tx)", ""));
    m.add_function(py::function<&py_object_json_value>("py_object_json_value", "(obj)", ""));
    m.add_function(py::function<&actor_handle>("actor_handle", "(name)", ""));
    m.add_function(py::function<&drain_actor>("drain_actor", "(handle)", ""));
    m.add_function(py::function<&next_result>("next_result", "(result)", ""));
    m.add_function(py::function<&binding_of>("binding_of", "(obj, kind)", ""));
    m.add_function(py::function<&adapt>("adapt", "(obj)", ""));
    m.add_function(py::function<&classes>("classes", "()", ""));
    m.add_function(py::function<&engine_wallet_metadata>("engine_wallet_metadata", "(metadata, admitted)", ""));
    m.add_function(py::function<&binding_text>("binding_text", "(obj, kind, format)", ""));
    m.add_function(py::function<&read_binding>("read_binding", "(data, kind)", ""));
    m.add_function(py::function<&build_tx_payload>("build_tx_payload", "(protocol, source, sender, args)", ""));
    m.add_function(py::function<&generator_call>("generator_call", "(generator, call, block=0)", ""));
    m.add_function(py::function<&add>("add", "(a, b=0.0)", "Adds two numbers."));
    m.add_function(py::function<&add_ints>("add_ints", "(a, b=0)", ""));
    m.add_function(py::function<&sum_list>("sum_list", "(values)", ""));
    m.add_function(py::function<&flag>("flag", "(value)", ""));
    m.add_function(py::function<&keyword_only>("keyword_only", "(*, name)", ""));
    m.add_function(py::function<&int256_roundtrip>("int256_roundtrip", "(value)", ""));
    m.add_function(py::function<&decimal_roundtrip>("decimal_roundtrip", "(value)", ""));
    m.add_function(py::function<&datetime_to_unix>("datetime_to_unix", "(value)", ""));
    m.add_function(py::function<&datetime_from_unix>("datetime_from_unix", "(seconds, nanos=0)", ""));
    m.add_function(py::function<&raise_module_error>("raise_module_error", "(kind, message, causes=None)", ""));
    m.add_function(py::function<&raise_invalid_timestamp>("raise_invalid_timestamp", "(timestamp)", ""));
    m.add_function(py::function<&call_next>("call_next", "(obj)", ""));
    m.add_function(py::function<&check_methods>("check_methods", "(obj)", ""));
    m.add_function(py::function<&debug_of>("debug_of", "(kind, detail)", ""));
    m.add_function(py::function<&timestamp_debug>("timestamp_debug", "(timestamp)", ""));
    m.add_function(py::function<&fault>("fault", "(text)", ""));
    m.add_function(py::function<&keep_warnings>("keep_warnings", "(texts, fail=False)", ""));
    m.add_function(py::function<&lend>("lend", "(fn)", ""));
    m.add_function(py::function<&runtime_sleep>("runtime_sleep", "(ms)", ""));
    m.add_function(py::function<&nested_block_on>("nested_block_on", "()", ""));
    m.add_function(py::function<&blocks_by_number>("blocks_by_number", "(url, cache_dir, begin, end)", ""));
    m.add_class<Counter>();
    m.add_class<Unsendable>();
    m.add_class<LentCounter>();
    m.add("PanicException", py::Ref::borrow(py::panic_exception_type()));
    return module.release();
}

}  // namespace

PyMODINIT_FUNC PyInit__ombrelix_bindtest() {
    return ombrelix::py::call_boundary([] { return init(); }, nullptr);
}
