// ombrelix.test_common: assert_protocol_native, for test scripts checking the native pool of a simulator.
#include <map>

#include "bindings/docstrings.hpp"
#include "bindings/registration.hpp"
#include "bindings/simulation/py_simulator.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/simulator/protocol_state.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::bindings {
namespace {

// Every check in this file fails by raising AssertionError with the given text; the function never
// returns.
[[noreturn]] void fail(const std::string& text) { py::raise(PyExc_AssertionError, text); }

// The texts of the three keys, read before the simulator is looked at.
std::array<std::string, 3> expected_values(const std::map<std::string, std::string>& value) {
    // Index 0 holds sqrt_price_x96, 1 liquidity, 2 tick; keys beyond these three are ignored.
    std::array<std::string, 3> out;
    const char* keys[] = {"sqrt_price_x96", "liquidity", "tick"};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto found = value.find(keys[i]);
        // Keys are checked in that fixed order, so with several missing, the first missing one in
        // the order is reported.
        if (found == value.end()) fail(std::string("missing key ") + keys[i]);
        out[i] = found->second;
    }
    return out;
}

// Exactly one protocol must carry UniswapV3Native's type tag: a second match fails at once, and
// none fails after the scan.
const uniswap_v3::UniswapV3State& native_pool_state(const simulator::Simulator& simulator) {
    const simulator::Protocol* pool = nullptr;
    for (const auto& [id, protocol] : simulator.shared_state.protocols) {
        if (protocol->type_tag() != protocols::UniswapV3Native::kTypeTag) continue;
        if (pool) fail("Too many elements are matching the query");
        pool = protocol.get();
    }
    if (!pool) fail("No element is matching the query");
    // The state is looked up by the pool's id. A missing entry and a state of another type both
    // yield null and the same failure.
    const auto entry = simulator.shared_state.protocol_states.find(pool->id());
    const auto* state =
        entry == simulator.shared_state.protocol_states.end()
            ? nullptr
            : dynamic_cast<const simulator::ProtocolStateOf<uniswap_v3::UniswapV3State>*>(entry->second.get());
    if (!state) fail("protocols should always exist in shared state if they exist in the simulator");
    return state->state();
}

// Compares texts, not numbers, so "0100" against "100" fails; the message shows the pool's value
// on the left.
void compare(const char* what, const std::string& left, const std::string& right) {
    if (left != right) fail(std::string("bad ") + what + ": left " + left + ", right " + right);
}

// A dict of texts: the argument error for `value` otherwise.
std::map<std::string, std::string> text_dict(const py::Args& a, std::size_t i) {
    // The raw object is checked as a dict here rather than converted through Args, so the
    // argument-name prefix has to be added by hand below.
    PyObject* dict = a.raw(i);
    std::map<std::string, std::string> out;
    try {
        if (!PyDict_Check(dict)) py::raise_cast_error(dict, "PyDict");
        PyObject *key, *item;
        Py_ssize_t pos = 0;
        // Every key and every value must convert to a string; the first that fails ends the loop
        // with the error set.
        while (PyDict_Next(dict, &pos, &key, &item))
            out[py::from_py<std::string>(key)] = py::from_py<std::string>(item);
    } catch (const py::PyErrorSet&) {
        // The argument's name is prefixed to the error already set, and the same exception is
        // rethrown.
        py::prefix_argument_error(a.name(i));
        throw;
    }
    return out;
}

void assert_protocol_native(const py::Args& a) {
    auto simulator = a.get<py::Borrowed<PySimulator>>(0);
    // The dict is converted and its three keys checked before the simulator's pool is searched, so
    // a bad dict is reported first.
    const auto value = text_dict(a, 1);
    const auto expected = expected_values(value);
    const uniswap_v3::UniswapV3State& pool = native_pool_state(simulator->inner);
    // Checks run as sqrt_price_x96, tick, liquidity, so only the first mismatch in that order is
    // reported.
    compare("sqrt_price_x96", pool.slot0.sqrt_price_x96.to_string(), expected[0]);
    compare("tick", std::to_string(pool.slot0.tick), expected[2]);
    compare("liquidity", pool.liquidity.to_string(), expected[1]);
}

}  // namespace

void register_test_common(py::ModuleBuilder& module) {
    // Name, signature and docstring come from docs::test_common.
    module.add_function(documented<&assert_protocol_native>(docs::test_common::assert_protocol_native));
}

}  // namespace ombrelix::bindings
