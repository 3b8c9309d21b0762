/*
 * Defines the Python classes for three kinds of lent shared state from one set of templates:
 * mutable SharedState, read-only SharedStateRef and transaction-scoped SharedStateCtx. Overloads
 * of address_book_of and registry_of reach the same parts in each lent type. Because of them,
 * get_wallet, list_wallets, actor_name_to_addr and get_parameters are written once and
 * instantiated per view. insert_wallet is added for the writable views only, and
 * ensure_loaded_for_block for MutSharedState only. Each method does its borrowing inside a traced
 * span and builds Python wallet objects only after the span and the borrow have ended.
 */
#include "bindings/simulation/py_shared_state_views.hpp"

#include <algorithm>
#include <type_traits>

#include "bindings/docstrings.hpp"
#include "bindings/metrics/py_metric_registry.hpp"
#include "bindings/module_error.hpp"
#include "bindings/object_binding/lent_views.hpp"
#include "bindings/simulator_result.hpp"
#include "bindings/time/py_simulation_clock.hpp"
#include "bindings/trace_return.hpp"
#include "bindings/wallet/wallet_exchange.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/util/eip55.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::bindings {
namespace {

using simulator::AddressBook;
using simulator::SharedState;
using simulator::SharedStateCtx;
using simulator::SharedStateRef;

// What the three lent records lead to.
const AddressBook& address_book_of(const SharedState& s) { return s.address_book(); }
const AddressBook& address_book_of(const SharedStateRef& s) { return s.address_book; }
// SharedStateCtx keeps its address book behind get(), the other two lent types as a member or
// accessor.
const AddressBook& address_book_of(const SharedStateCtx& s) { return s.address_book.get(); }

// SharedState exposes its registry through a method, the other lent types through a member. if
// constexpr compiles only the branch that fits Lent.
template <class Lent>
const fields::SimulatorRegistry& registry_of(const Lent& s) {
    if constexpr (std::is_same_v<Lent, SharedState>) {
        return s.registry();
    } else {
        return s.registry;
    }
}

// Every method runs in a TRACE span named after it, in its class's target, and ends with a "return" event
// holding the debug text of its result before that becomes a Python object.
template <class View>
constexpr std::string_view kViewTarget = "ombrelix::shared_state::r#mut";
// PyMutSharedState, and any view without a specialisation, uses the primary target.
template <>
constexpr std::string_view kViewTarget<PyRefSharedState> = "ombrelix::shared_state::r#ref";
template <>
constexpr std::string_view kViewTarget<PyRevertibleSharedState> = "ombrelix::shared_state::revertible";

// Passes the body, and an optional text maker for the return event, to traced_call under the
// view's target.
template <class View, class... Body>
auto traced(std::string_view method, Body&&... body) {
    return traced_call(kViewTarget<View>, method, std::forward<Body>(body)...);
}

// Gives Python None when there was no wallet, otherwise the converted wallet wrapped as a Python
// object.
Result<py::Ref, ModuleError> wallet_to_py(std::optional<simulator::Wallet> wallet) {
    if (!wallet) return py::to_py(py::None{});
    return py::wrap(from_engine_wallet(std::move(*wallet)));
}

// The wallet is copied under the lending's read lock; its metadata objects are unpickled after.
template <class View>
Result<py::Ref, ModuleError> get_wallet(const View& self, const py::Args& a) {
    const auto text = a.get<std::string>(0);
    auto copy = traced<View>("get_wallet", [&]() -> Result<std::optional<simulator::Wallet>, ModuleError> {
        // The address is parsed inside the span; text that fails to parse gives EthAddrConversion
        // carrying that text.
        auto address = core::EthAddr::parse(text);
        if (!address) return err(ModuleError(PyWalletError(PyWalletErrorKinds::EthAddrConversion{text})));
        std::optional<simulator::Wallet> found;
        auto lent = self.inner.borrow();
        // found stays empty for an address without a wallet, which becomes None.
        if (const simulator::Wallet* wallet = address_book_of(*lent).wallet(*address)) found = *wallet;
        return found;
    });
    // An error leaves the span unchanged and is returned as it is.
    if (!copy) return err(std::move(copy).error());
    return wallet_to_py(std::move(*copy));
}

// The stored wallet under `address`, replaced by `wallet`, for good.
std::optional<simulator::Wallet> store_wallet(SharedState& state, const core::EthAddr& address,
                                              simulator::Wallet wallet) {
    return state.insert_wallet(address, std::move(wallet));
}

// The same inside the running transaction: undone when it fails.
std::optional<simulator::Wallet> store_wallet(SharedStateCtx& ctx, const core::EthAddr& address,
                                              simulator::Wallet wallet) {
    return ctx.address_book.insert_wallet(address, std::move(wallet));
}

// The new wallet's metadata objects are dumped before the lending's write lock is taken, the previous
// wallet's unpickled after it is released.
template <class View>
Result<py::Ref, ModuleError> insert_wallet(View& self, const py::Args& a) {
    const auto text = a.get<std::string>(0);
    auto given = a.get<py::Borrowed<PyWallet>>(1);
    auto previous = traced<View>("insert_wallet", [&]() -> Result<std::optional<simulator::Wallet>, ModuleError> {
        auto address = core::EthAddr::parse(text);
        // An unparsable address here gives ModuleErrorKind::ParseAddr with the parser's text,
        // unlike the EthAddrConversion of get_wallet.
        if (!address) return err(ModuleError(ModuleErrorKind::ParseAddr, address.error().text()));
        // A failed conversion returns here, before borrow_mut, leaving the state untouched.
        simulator::Wallet wallet = OMBRELIX_TRY(into_engine_wallet(*given));
        auto lent = self.inner.borrow_mut();
        // The overload is chosen by the lent type; it hands back the wallet that was replaced, if
        // any.
        return store_wallet(*lent, *address, std::move(wallet));
    });
    if (!previous) return err(std::move(previous).error());
    return wallet_to_py(std::move(*previous));
}

template <class View>
std::vector<std::string> list_wallets(const View& self) {
    return traced<View>("list_wallets", [&] {
        // In the order of the addresses, as a run restored from its saved form lists them too.
        std::vector<core::EthAddr> addresses;
        auto lent = self.inner.borrow();
        // Only the keys are collected; the sort below fixes their order.
        for (const auto& [address, wallet] : address_book_of(*lent).wallets) addresses.push_back(address);
        std::sort(addresses.begin(), addresses.end());
        std::vector<std::string> texts;
        texts.reserve(addresses.size());
        // Texts are produced after sorting, so the order follows address values, not the EIP-55
        // mixed-case spelling.
        for (const auto& address : addresses) texts.push_back(util::eip55_text(address));
        return texts;
    });
}

// None for a name that is no identifier, as for one that names no actor.
template <class View>
std::optional<std::string> actor_name_to_addr(const View& self, const py::Args& a) {
    const auto name = a.get<std::string>(0);
    return traced<View>("actor_name_to_addr", [&]() -> std::optional<std::string> {
        // The borrow is taken before the name is checked, so both None cases are reached under it.
        auto lent = self.inner.borrow();
        auto actor = core::Identifier::create(name);
        if (!actor) return std::nullopt;
        const auto address = address_book_of(*lent).address_of(*actor);
        if (!address) return std::nullopt;
        return util::eip55_text(*address);
    });
}

// Lets get_parameters take a read handle from any of the views: a mutable handle is narrowed with
// as_ref, a read handle is cloned.
template <class T>
core::RefHandle<T> read_handle(const core::MutRefHandle<T>& handle) {
    return handle.as_ref();
}
template <class T>
core::RefHandle<T> read_handle(const core::RefHandle<T>& handle) {
    return handle.clone_handle();
}

// A registry reading the lent state's registry through the same lending (it ends with the view).
template <class View>
py::Ref get_parameters(const View& self) {
    auto registry = traced<View>(
        "get_parameters",
        [&] {
            // Taken through read_handle, so even a mutable view hands out only read access.
            auto handle = read_handle(self.inner);
            using Lent = std::decay_t<decltype(*handle.borrow())>;
            // Lent, the borrowed type, picks the registry_of branch; part gives a handle to the
            // registry inside that lending.
            return PyMetricRegistry{handle.template part<&registry_of<Lent>>()};
        },
        [](const PyMetricRegistry&) { return "PyMetricRegistry { inner: RefHandle { .. } }"; });
    return py::wrap(std::move(registry));
}

Result<void, ModuleError> ensure_loaded_for_block(PyMutSharedState& self, const py::Args& a) {
    const auto clock = a.get<py::Borrowed<PySimulationClock>>(0);
    return traced<PyMutSharedState>("ensure_loaded_for_block", [&]() -> Result<void, ModuleError> {
        // The clock's time handle is cloned and its block read before the shared state is borrowed
        // mutably.
        const SimulationTimeHandle time_handle = clock->time.clone_handle();
        const std::uint64_t block = clock_current_block(*clock);
        auto time = time_handle.borrow();
        auto state = self.inner.borrow_mut();
        // The engine clock is built from the borrowed time and the clock's block. The spot oracle
        // then loads for that block while the write borrow is held.
        const simulator::SimulationClock engine_clock(*time, block);
        return simulator_result(state->spot_oracle().ensure_loaded_for_block(engine_clock, block));
    });
}

template <class View>
std::vector<PyMethodDef> reading_methods(const char* class_name) {
    // Each method gets a text signature and an empty doc string, under the class name given.
    return {
        py::method<&get_parameters<View>>("get_parameters", "($self)", "", class_name),
        py::method<&get_wallet<View>>("get_wallet", "($self, addr)", "", class_name),
        py::method<&list_wallets<View>>("list_wallets", "($self)", "", class_name),
        py::method<&actor_name_to_addr<View>>("actor_name_to_addr", "($self, actor_name)", "", class_name),
    };
}

template <class View>
py::ClassDef view_class(const char* name, const char* native_path, bool writable) {
    py::ClassDef def;
    def.name = name;
    def.module = "ombrelix";
    def.native_path = native_path;
    def.methods = reading_methods<View>(name);
    // Keeps insert_wallet from being instantiated for the read-only view, which has no
    // store_wallet overload. `writable` is also checked at run time.
    if constexpr (!std::is_same_v<View, PyRefSharedState>) {
        if (writable)
            def.methods.push_back(
                py::method<&insert_wallet<View>>("insert_wallet", "($self, addr, py_wallet)", "", name));
    }
    return def;
}

}  // namespace

void install_shared_state_views() {
    // One maker per lent type, in the order mutable, read-only, revertible; each wraps the handle
    // it gets in the matching class.
    set_view_makers(ViewMakers{
        [](core::MutRefHandle<SharedState> h) { return py::wrap(PyMutSharedState{std::move(h)}); },
        [](core::RefHandle<SharedStateRef> h) { return py::wrap(PyRefSharedState{std::move(h)}); },
        [](core::MutRefHandle<SharedStateCtx> h) { return py::wrap(PyRevertibleSharedState{std::move(h)}); },
    });
}

}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyMutSharedState>() {
    using namespace bindings;
    ClassDef def =
        view_class<PyMutSharedState>("MutSharedState", "ombrelix::shared_state::r#mut::MutSharedState", true);
    // Appended after the reading methods and insert_wallet, for the mutable view only.
    def.methods.push_back(
        method<&ensure_loaded_for_block>("ensure_loaded_for_block", "($self, py_clock)", "", "MutSharedState"));
    return def;
}

template <>
ClassDef class_def<bindings::PyRefSharedState>() {
    return bindings::view_class<bindings::PyRefSharedState>("RefSharedState",
                                                            "ombrelix::shared_state::r#ref::RefSharedState", false);
}

template <>
ClassDef class_def<bindings::PyRevertibleSharedState>() {
    // Writable, so it gets insert_wallet, which stores through the transaction context.
    return bindings::view_class<bindings::PyRevertibleSharedState>(
        "RevertibleSharedState", "ombrelix::shared_state::revertible::RevertibleSharedState", true);
}

}  // namespace ombrelix::py
