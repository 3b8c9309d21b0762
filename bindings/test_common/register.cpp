// ombrelix.test_common: assert_protocol_native, for test scripts checking the native pool of a simulator.
#include <array>
#include <map>
#include <optional>

#include "bindings/docstrings.hpp"
#include "bindings/registration.hpp"
#include "bindings/simulation/py_simulator.hpp"
#include "bindings/trace_return.hpp"
#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/simulator/protocol_state.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::bindings {
namespace {

// Why the pool does not stand where the caller expects it; raised as an AssertionError with this text.
using Failure = std::string;

template <class T>
using Checked = Result<T, Failure>;

// The texts of the three keys, read before the simulator is looked at.
Checked<std::array<std::string, 3>> expected_values(const std::map<std::string, std::string>& value) {
    std::array<std::string, 3> out;
    const char* keys[] = {"sqrt_price_x96", "liquidity", "tick"};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto found = value.find(keys[i]);
        if (found == value.end()) return err(std::string("missing key ") + keys[i]);
        out[i] = found->second;
    }
    return out;
}

Checked<const uniswap_v3::UniswapV3State*> native_pool_state(const simulator::Simulator& simulator) {
    const simulator::Protocol* pool = nullptr;
    for (const auto& [id, protocol] : simulator.shared_state().protocols()) {
        if (protocol->type_tag() != protocols::UniswapV3Native::kTypeTag) continue;
        if (pool) return err(Failure("Too many elements are matching the query"));
        pool = protocol.get();
    }
    if (!pool) return err(Failure("No element is matching the query"));
    const auto entry = simulator.shared_state().protocol_states().find(pool->id());
    const auto* state =
        entry == simulator.shared_state().protocol_states().end()
            ? nullptr
            : dynamic_cast<const simulator::ProtocolStateOf<uniswap_v3::UniswapV3State>*>(entry->second.get());
    if (!state) return err(Failure("protocols should always exist in shared state if they exist in the simulator"));
    return &state->state();
}

Checked<void> compare(const char* what, const std::string& left, const std::string& right) {
    if (left != right) return err(std::string("bad ") + what + ": left " + left + ", right " + right);
    return {};
}

// The three values compared as texts, byte for byte, in the order price, tick, liquidity.
Checked<void> check_native_pool(const simulator::Simulator& simulator,
                                const std::map<std::string, std::string>& value) {
    const auto expected = OMBRELIX_TRY(expected_values(value));
    const uniswap_v3::UniswapV3State* pool = OMBRELIX_TRY(native_pool_state(simulator));
    OMBRELIX_TRY(compare("sqrt_price_x96", pool->slot0.sqrt_price_x96.to_string(), expected[0]));
    OMBRELIX_TRY(compare("tick", std::to_string(pool->slot0.tick), expected[2]));
    return compare("liquidity", pool->liquidity.to_string(), expected[1]);
}

// Runs in a TRACE span of target "ombrelix::test_common", ended by a "return" event of the outcome.
void assert_protocol_native(const py::Args& a) {
    auto simulator = a.get<py::Borrowed<PySimulator>>(0);
    const auto value = a.get<std::map<std::string, std::string>>(1);
    const Checked<void> checked = traced_call(
        "ombrelix::test_common", "assert_protocol_native", [&] { return check_native_pool(simulator->inner, value); },
        [](const Checked<void>& outcome) {
            return outcome.ok() ? std::string("Ok(())") : "Err(" + core::debug_quoted(outcome.error()) + ")";
        });
    if (!checked) py::raise(PyExc_AssertionError, checked.error());
}

}  // namespace

void register_test_common(py::ModuleBuilder& module) {
    module.add_function(documented<&assert_protocol_native>(docs::test_common::assert_protocol_native));
}

}  // namespace ombrelix::bindings
