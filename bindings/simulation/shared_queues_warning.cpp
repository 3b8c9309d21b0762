#include "bindings/simulation/shared_queues_warning.hpp"

#include <fmt/format.h>

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bindings/py/lookup.hpp"
#include "bindings/py/warn.hpp"
#include "ombrelix/simulator/actor.hpp"

namespace ombrelix::bindings {

using simulator::PendingQueue;

struct SharedQueuesWarning::Untold {
    std::vector<PendingQueue> queues;
    std::size_t requests = 0;                        // in `queues` when they were counted
    std::vector<std::pair<py::Ref, py::Ref>> forks;  // each original's key in the memo and its fork
};

struct SharedQueuesWarning::Tally {
    std::size_t forks_in_progress = 0;
    std::unordered_set<PendingQueue> counted;  // told of or untold; held, so that no other queue takes an address
    Untold untold;                             // counted, and the forks made, since the last warning
};

namespace {

constexpr const char* kTallyName = "ombrelix.Simulator: shared queues told";

// The memo's key of the tally: a text, which no id the copy module keys the memo by equals (null when it could
// not be made).
PyObject* tally_key() {
    static PyObject* const key = PyUnicode_InternFromString(kTallyName);
    return key;
}

void drop_tally(PyObject* capsule) {
    delete static_cast<SharedQueuesWarning::Tally*>(PyCapsule_GetPointer(capsule, kTallyName));
}

// The call's tally in `memo`, entered there when it has none.
py::Ref tally_in(PyObject* memo) {
    PyObject* key = tally_key();
    if (!key) py::throw_error_set();
    PyObject* found = PyDict_GetItemWithError(memo, key);
    if (found && PyCapsule_IsValid(found, kTallyName)) return py::Ref::borrow(found);
    if (!found && PyErr_Occurred()) py::throw_error_set();
    auto tally = std::make_unique<SharedQueuesWarning::Tally>();
    py::Ref capsule = py::Ref::check(PyCapsule_New(tally.get(), kTallyName, &drop_tally));
    tally.release();  // the capsule's
    if (PyDict_SetItem(memo, key, capsule.get()) < 0) py::throw_error_set();
    return capsule;
}

}  // namespace

std::string shared_queues_text(std::size_t requests) {
    const bool one = requests == 1;
    return fmt::format(
        "Simulator forked while its actors' queues hold {} request{}: the queues are shared, and the first simulator "
        "to run takes {}",
        requests, one ? "" : "s", one ? "it" : "them");
}

SharedQueuesWarning::SharedQueuesWarning(PyObject* memo) : memo_(memo), tally_(tally_in(memo)) {
    ++tally().forks_in_progress;
}

SharedQueuesWarning::~SharedQueuesWarning() {
    if (end()) forget(std::exchange(tally().untold, {}));
}

void SharedQueuesWarning::finish(PyObject* original, const simulator::Simulator& simulator, PyObject* fork) {
    Tally& t = tally();
    t.untold.forks.emplace_back(py::Ref::check(PyLong_FromVoidPtr(original)), py::Ref::borrow(fork));
    for (PendingQueue& queue : simulator.queues_with_requests()) {
        const std::size_t requests = queue->size();
        if (requests == 0 || !t.counted.insert(queue).second) continue;
        t.untold.requests += requests;
        t.untold.queues.push_back(std::move(queue));
    }
    if (!end()) return;
    // Taken before the warning runs Python code, which may fork with the same memo.
    const Untold untold = std::exchange(t.untold, {});
    if (untold.requests == 0) {
        leave_memo_if_untold();
        if (PyErr_Occurred()) py::throw_error_set();  // what taking the tally out of the memo raised
        return;
    }
    if (py::warn_past(PyExc_RuntimeWarning, shared_queues_text(untold.requests), "copy")) return;
    forget(untold);
    py::throw_error_set();
}

bool SharedQueuesWarning::end() noexcept {
    if (ended_) return false;
    ended_ = true;
    return --tally().forks_in_progress == 0;
}

void SharedQueuesWarning::forget(const Untold& untold) noexcept {
    Tally& t = tally();
    for (const PendingQueue& queue : untold.queues) t.counted.erase(queue);
    for (const auto& [key, made] : untold.forks) py::remove_entry_if(memo_, key.get(), made.get());
    leave_memo_if_untold();
}

void SharedQueuesWarning::leave_memo_if_untold() noexcept {
    if (tally().counted.empty() && tally_key()) py::remove_entry_if(memo_, tally_key(), tally_.get());
}

SharedQueuesWarning::Tally& SharedQueuesWarning::tally() const {
    return *static_cast<Tally*>(PyCapsule_GetPointer(tally_.get(), kTallyName));
}

}  // namespace ombrelix::bindings
